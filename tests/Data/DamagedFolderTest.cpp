// A good converted folder of six pictures with every file the program keeps,
// then one file damaged at a time (as a damaged card or an attacker would),
// loaded the way the folder opening does and saved the way closing does.
// Per case: no hang, memory bounded, no saved line lost or changed without
// an edit, and after edits a ".bak" of every file that was not read whole.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "AppHooks.h"
#include "AreaSettingData.h"
#include "CacheFile.h"
#include "DataFolder.h"
#include "HotspotLinker.h"
#include "OpenFolderFiles.h"
#include "PanelData.h"
#include "ResultData.h"
#include "ResultJson.h"
#include "TempDir.h"

namespace {

const int kPictures = 6;
// The result file has to carry exactly this name, since folderFiles() builds its path from it.
const char kResultFile[] = "Tavrelo_Result20190501102030.txt";
// Far above what a case takes; only a hang comes near it.
const int kCaseSeconds = 60;
// Growth of the process's private memory while a folder is open.
const size_t kCaseMemory = 256u * 1024 * 1024;

// The files of the folder that the table damages, and the state of each cache
// file in the opened folder.
struct OpenFolder;
struct FolderFile {
    const char* name;
    std::wstring path;  // relative to the folder
    // The reader's state, or null for files without one.
    const CacheFileState* (*state)(const OpenFolder&);
};

// What the folder opening builds, in its reading order; the process-wide
// pointers are set while the folder is open.
struct OpenFolder {
    std::unique_ptr<ResultData> data;
    std::unique_ptr<HotspotLinker> links;
    std::unique_ptr<PanelData> blocks;
    std::unique_ptr<AreaSettingData> area;
    std::vector<Vector2D> areaPoints;
    std::vector<bool> panelsRead;

    // A false return leaves links, blocks and area null, so save() and edit(), which dereference
    // them, may follow only a true one.
    bool open(const std::wstring& folder)
    {
        data.reset(new ResultData(folder.c_str()));
        if (!data->isAvailable() || !data->getErrorcheck())
            return false;
        result = data.get();
        links.reset(new HotspotLinker(data.get()));
        hotspotLinker = links.get();
        blocks.reset(new PanelData());
        panelData = blocks.get();
        // A position file that is not accepted gives every picture its default position and
        // direction. The gpsPositions check in allCases() relies on this to tell that no saved
        // position was used.
        if (!data->loadPositionInfo())
            for (int i = 0; i < data->getDataCount(); ++i) {
                data->setDefaultInternalPositionInfo(i);
                data->setDefaultDirection(i);
            }
        area.reset(new AreaSettingData(const_cast<wchar_t*>(data->getCachePath())));
        area->loadAreaSetting(&areaPoints);
        // Links name hotspots by picture and index, so they can be read only once the hotspots are
        // there. If loadHotspot returns false, the link and block files are not read at all.
        if (data->loadHotspot()) {
            links->loadFrom(data->getHotspotLinkFileName());
            data->initHotspotOverallPosition();
            // Runs from the last picture to the first and drops the return values; the calls are
            // made for what they leave in the ResultData.
            for (int i = data->getDataCount() - 1; i >= 0; --i)
                for (int j = 0; j < data->getHotspotCount(i); ++j)
                    data->getHotspotOverallPosition(i, j);
            blocks->loadPanelInfo();
        }
        data->loadTempdata();
        data->setTemp();
        for (int i = 0; i < data->getDataCount(); ++i) {
            PanelPolygons polygons;
            // Only the success of each read is kept, one flag per picture; the ResultData.json
            // cases look at these flags.
            panelsRead.push_back(getPanels(*data, i, polygons));
        }
        return true;
    }

    // Closing's saveAll, and the panel temperatures as a detection run saves them.
    std::vector<std::wstring> save()
    {
        // The returned list holds the path of each file that could not be saved. The panel
        // temperatures are saved separately and join the same list, so an empty list means that no
        // save failed.
        std::vector<std::wstring> failed = saveOpenFolder(*data, links.get(), blocks.get(), area.get(), &areaPoints);
        const std::wstring temps = data->getTempDataFileName();
        if (!data->savePanelTemp(temps.c_str()))
            failed.push_back(temps);
        return failed;
    }

    // One edit of every file's data, as the operator and a detection run make them.
    void edit()
    {
        // A detection run with another threshold.
        mainWindowOperations().setThresholdTemp(mainWindowOperations().getThresholdTemp() + 1);
        data->detectHotspot(0, 10);
        // Reads the present value and adds to it, so that a second round changes the data again
        // instead of writing the same height twice.
        data->setHeight(0, data->getHeight(0) + 1);
        CameraInfo c{};
        data->getCameraInfo(0, &c);
        data->setCameraOffset2(0, c.offsetX + 1, c.offsetY);
        // The edits need pictures 0 and 1, which is why runCase stops before them when fewer than
        // two pictures are open. Each new hotspot goes to the end of its list, so count - 1 is its
        // index for the link made next.
        data->addHotspot(0, 3, 4, Enabled);
        data->addHotspot(1, 3, 4, Enabled);
        links->add(0, data->getHotspotCount(0) - 1, 1, data->getHotspotCount(1) - 1);
        const Vector2D square[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        blocks->panelSettingAdd(square);
        areaPoints.push_back(Vector2D{1, 2});
    }

    // Runs before the members are destroyed, so the comparisons still see the objects. A global is
    // cleared only when it points at this folder's object, which leaves the pointers of another
    // open folder alone.
    ~OpenFolder()
    {
        if (result == data.get())
            result = nullptr;
        if (hotspotLinker == links.get())
            hotspotLinker = nullptr;
        if (panelData == blocks.get())
            panelData = nullptr;
    }
};

const std::vector<FolderFile>& folderFiles()
{
    // The names are keys: Case::file, the snapshots and the map of whole files all look entries up
    // by them, so they must be unique. The last four entries have no reader state, and allCases()
    // therefore expects nothing of their read state.
    static const std::vector<FolderFile> files = {
        {"positions", L"cache\\Result_Position_Data.txt",
         [](const OpenFolder& f) { return &f.data->getPositionFileState(); }},
        {"camera", L"cache\\Result_Camera_Info.txt", [](const OpenFolder& f) { return &f.data->getCameraFileState(); }},
        {"hotspots", L"cache\\Tavrelo_Hotspot.txt", [](const OpenFolder& f) { return &f.data->getHotspotFileState(); }},
        {"links", L"cache\\Result_Hotspot_Link.txt", [](const OpenFolder& f) { return &f.links->getFileState(); }},
        {"blocks", L"cache\\Result_PanelInfo_Data.txt", [](const OpenFolder& f) { return &f.blocks->getFileState(); }},
        {"area", L"cache\\Result_AreaSetting.txt", [](const OpenFolder& f) { return &f.area->getFileState(); }},
        {"panel temperatures", L"cache\\Result_PanelTemp_Data.txt",
         [](const OpenFolder& f) { return &f.data->getPanelTempFileState(); }},
        {"ResultData.json", L"ResultData.json", nullptr},
        {"result file", std::wstring(kResultFile, kResultFile + sizeof kResultFile - 1), nullptr},
        {"calibration log", L"Tavrelo_Calibration_0001.txt", nullptr},
        {"flight data", L"cache\\FlightData.txt", nullptr},
    };
    return files;
}

const FolderFile& fileNamed(const std::string& name)
{
    for (const FolderFile& f : folderFiles())
        if (name == f.name)
            return f;
    // ADD_FAILURE does not leave the function, so a reference that outlives the call is still
    // needed.
    static const FolderFile none{"", L"", nullptr};
    ADD_FAILURE() << "no file " << name;
    return none;
}

// The lines of a text as the program reads them: without a byte-order mark,
// split at CR LF, LF or CR, empty lines dropped.
std::vector<std::string> linesOf(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < bytes.size()) {
        size_t stop = bytes.find_first_of("\r\n", at);
        if (stop == std::string::npos)
            stop = bytes.size();
        if (stop > at)
            lines.push_back(bytes.substr(at, stop - at));
        // CR LF counts as one line end: in "a\r\nb" the stop is 1 and the next line starts at 3.
        // After a last line without a line end, stop equals the size; compare accepts that
        // position, finds nothing equal, and the step of one ends the loop.
        at = stop + (bytes.compare(stop, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// The same with every number in one form: a value written as "-7" and
// written back as "-7.000000" is the same value. (No std::regex: it takes
// minutes over a line of a million digits.)
std::vector<std::string> valuesOf(const std::string& bytes)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::vector<std::string> lines = linesOf(bytes);
    for (std::string& line : lines) {
        std::string out;
        for (size_t at = 0; at < line.size();) {
            // A sign belongs to a number only when a digit follows it; otherwise it is copied like
            // any other character. Exponents are not joined, so "1e308" passes as 1, e and 308,
            // which does no harm because both sides of a comparison are treated alike.
            size_t end = at + (line[at] == '-' || line[at] == '+' ? 1 : 0);
            if (end >= line.size() || !isDigit(line[end])) {
                out += line[at++];
                continue;
            }
            while (end < line.size() && (isDigit(line[end]) || line[end] == '.'))
                ++end;
            char value[64];
            // Both "-7" and "-7.000000" come out as "-7", and the "05" of a date as "5". The
            // buffer is large enough for every double, as %.17g limits the digits; the line of a
            // million sevens overflows strtod and is printed as infinity.
            std::snprintf(value, sizeof value, "%.17g", std::strtod(line.substr(at, end - at).c_str(), nullptr));
            out += value;
            at = end;
        }
        line = out;
    }
    return lines;
}

bool isDirectory(const std::wstring& path)
{
    const DWORD a = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // pass as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool copyTree(const std::wstring& from, const std::wstring& to)
{
    // The result is not looked at because the target may exist already, as the temporary folder of
    // runCase does. If the folder is really missing, the copies into it fail and the function
    // returns false.
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        const std::wstring name = entry.cFileName;
        // These two entries lead back to the folder itself and its parent; following them would
        // recurse without end.
        if (name == L"." || name == L"..")
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok &= copyTree(from + L"\\" + name, to + L"\\" + name);
        else
            ok &= CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) != 0;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return ok;
}

size_t privateBytes()
{
    // PrivateUsage exists only in the extended structure. The API takes a pointer to the basic one
    // and tells the two apart by the size, hence the cast and cb.
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return counters.PrivateUsage;
}

// Ends the process when a case outlives its time: a hang cannot be undone
// from inside the hanging thread.
class Watchdog {
public:
    Watchdog() : thread([this] { watch(); }) {}
    // The flag is set under the lock, so the watcher cannot test it, miss the notification and
    // then wait for good. The join is required: destroying a std::thread that is still joinable
    // ends the process.
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    // Starts a new time limit, replacing any earlier one. The notification moves the watcher from
    // its unlimited wait, or from a wait for an old deadline, to the new deadline.
    void arm(const std::string& what, int seconds)
    {
        std::lock_guard<std::mutex> hold(lock);
        name = what;
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        armed = true;
        wake.notify_all();
    }
    // The watcher is not woken: at the old deadline it finds armed false and goes back to waiting
    // without a limit.
    void disarm()
    {
        std::lock_guard<std::mutex> hold(lock);
        armed = false;
    }
    // Armed for the lifetime of the object.
    struct Scope {
        Scope(Watchdog& w, const std::string& what) : w(w) { w.arm(what, kCaseSeconds); }
        ~Scope() { w.disarm(); }
        Watchdog& w;
    };

private:
    void watch()
    {
        // The lock is held except during the waits, so name, deadline and the flags are read
        // consistently. Each wake-up goes through the loop conditions again, which makes spurious
        // ones harmless.
        std::unique_lock<std::mutex> hold(lock);
        while (!stop) {
            if (armed && std::chrono::steady_clock::now() >= deadline) {
                // The name is the only trace of the hanging case, so it is flushed by hand before
                // _Exit, which runs no destructors or exit handlers. Those could block as well
                // while the test thread still hangs.
                std::fprintf(stderr, "case \"%s\" did not end within %d s\n", name.c_str(), kCaseSeconds);
                std::fflush(stderr);
                std::_Exit(2);
            }
            if (armed)
                wake.wait_until(hold, deadline);
            else
                wake.wait(hold);
        }
    }

    std::mutex lock;
    std::condition_variable wake;
    std::string name;
    std::chrono::steady_clock::time_point deadline;
    bool armed = false;
    bool stop = false;
    // Has to stay the last member: members are constructed in the order of declaration, and
    // watch() uses the lock, the condition and the flags as soon as the thread starts.
    std::thread thread;
};

// The good folder: every file written by the program's own operations.
void writeGoodFolder(const std::wstring& folder)
{
    ConvertedFolderSpec spec = surveySpec(kPictures);
    // The two lines differ in height, 20.5 and 21.5. The calibration case makes the first unusable
    // and can tell by the second which line was used.
    spec.calibrationLines = {
        "2019/05/01 10:00:00.000000 -- Acc: 0 0 0, Gyr: 0 0 0, Mag: 0 0 0, iTOW: 1, Latitude: 35.1, "
        "Longitude: 139.2, Height: 20.5, gpsFixOk: 1, 3D-fix",
        "2019/05/01 10:00:01.000000 -- Acc: 0 0 0, Gyr: 0 0 0, Mag: 0 0 0, iTOW: 2, Latitude: 35.1, "
        "Longitude: 139.2, Height: 21.5, gpsFixOk: 1, 3D-fix"};
    ASSERT_TRUE(writeConvertedFolder(folder, spec));
    OpenFolder f;
    ASSERT_TRUE(f.open(folder));
    ResultData& d = *f.data;
    for (int i = 0; i < kPictures; ++i)
        d.detectHotspot(i, 10);
    // Drops what detection found, so that each picture has exactly the two hotspots added below:
    // index 0 enabled and index 1 a candidate, 12 in the folder. Several cases count on these
    // numbers.
    d.clearHotspot();
    for (int i = 0; i < kPictures; ++i) {
        d.addHotspot(i, 5 + i, 6, Enabled);
        d.addHotspot(i, 20, 10 + i, Candidate);
        // Picture 1 gets x = 12.5 * 1 = 12.5, the value that gpsPositions later expects not to see
        // when the position file is damaged.
        const InternalPositionInfo p{12.5 * i, -3.25 * i, 0.125 * i, 30.0 + i};
        d.setPosition(i, &p);
        PanelPolygons polygons = {{cv::Point(1, 1), cv::Point(5 + i, 1), cv::Point(5 + i, 5), cv::Point(1, 5)}};
        ASSERT_TRUE(setPanels(d, i, polygons));
    }
    d.setalldata(0, 3, -4, 1.5, 1.25, 0.5);
    // Picture 2 gets values and a datatype of its own, so that the camera file holds both kinds of
    // lines.
    d.setCameraOffset2(2, 7, 8);
    d.setCameraDatatype(2, 1);
    d.setBaseDirection(0.25);
    // The arguments are picture and hotspot index, twice. The first two calls share hotspot 1-0
    // and the next two share 4-1, so each pair ties hotspots of three pictures together; the last
    // call ties just two.
    ASSERT_GE(f.links->add(0, 0, 1, 0), 0);
    ASSERT_GE(f.links->add(1, 0, 2, 0), 0);
    ASSERT_GE(f.links->add(3, 1, 4, 1), 0);
    ASSERT_GE(f.links->add(4, 1, 5, 1), 0);
    ASSERT_GE(f.links->add(0, 1, 5, 0), 0);
    const Vector2D a[4] = {{0, 0}, {0, 20}, {30, 20}, {30, 0}};
    const Vector2D b[4] = {{30, 0}, {30, 20}, {60.5, 20}, {60.5, 0}};
    f.blocks->setPanelName(f.blocks->panelSettingAdd(a), L"A-1");
    f.blocks->setPanelName(f.blocks->panelSettingAdd(b), L"A-2");
    f.blocks->setHotspotCount(0, 3);
    f.blocks->setInternalSplitCount(1, 2, 5);
    // Four vertices: the area case spoils one and expects three.
    f.areaPoints = {{-5, -5}, {-5, 25}, {70, 25}, {70, -5}};
    ASSERT_TRUE(f.save().empty());
}

// ---- The damages ----

std::string replaceAll(std::string s, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again without end.
    for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

// The text with the first number of its second line (its first when it has
// one line) replaced; the first line of the result file and of the panel
// temperatures is a header.
std::string replaceNumber(const std::string& s, const std::string& by)
{
    size_t line = s.find('\n');
    // A line end that closes the text has no second line after it, so that case also falls back to
    // the first line.
    line = line == std::string::npos || line + 1 >= s.size() ? 0 : line + 1;
    std::smatch m;
    const std::string tail = s.substr(line);
    // Takes the sign and the decimals with the number: "x:12.5,y:0" with "nan" becomes
    // "x:nan,y:0". In a line such as "id:0,max:30" the number hit is the id, not a measured value.
    // A line without a number passes unchanged.
    if (!std::regex_search(tail, m, std::regex("[-+]?[0-9]+(\\.[0-9]+)?")))
        return s;
    return s.substr(0, line) + m.prefix().str() + by + m.suffix().str();
}

std::string insertAfterFirstLine(const std::string& s, const std::string& what)
{
    const size_t line = s.find('\n');
    return line == std::string::npos ? what + s : s.substr(0, line + 1) + what + s.substr(line + 1);
}

std::string binaryBytes()
{
    std::string s;
    // A fixed start value gives the same 4096 bytes on every run, so a failure can be repeated.
    // Unsigned arithmetic wraps by definition, and the shift takes bits 23 to 30 because the low
    // bits of such a generator repeat after short periods.
    unsigned v = 12345;
    for (int k = 0; k < 4096; ++k) {
        v = v * 1103515245u + 12345u;
        s += static_cast<char>(v >> 23);
    }
    return s;
}

std::string utf16(const std::string& s)
{
    // Little-endian byte-order mark, then each byte widened with a zero byte, which is correct
    // UTF-16 for ASCII text.
    std::string out = "\xFF\xFE";
    for (char c : s) {
        out += c;
        out += '\0';
    }
    return out;
}

// Whole requires a complete read. Damaged is also met by a file that was not read at all, such as
// a folder in its place. Any leaves the read state unchecked, while the checks on loss, hang and
// memory still apply.
enum class Expect { Any, Whole, Damaged };

struct Damage {
    const char* name;
    std::function<std::string(const std::string&)> apply;  // null: a folder in the file's place
    Expect expect;  // the damaged file's read state, for a cache file
};

const std::vector<Damage>& damages()
{
    // The cuts count on a text that ends in CR LF. For "a\r\nb\r\n" the search for the last line
    // starts at size - 2 = 4, steps over the final line feed, finds the one at 2 and keeps
    // "a\r\n"; taking off the line end removes two bytes.
    static const std::vector<Damage> list = {
        {"cut at 60 %", [](const std::string& s) { return s.substr(0, s.size() * 6 / 10); }, Expect::Any},
        {"last line cut off", [](const std::string& s) { return s.substr(0, s.rfind('\n', s.size() - 2) + 1); },
         Expect::Any},
        {"empty", [](const std::string&) { return std::string(); }, Expect::Any},
        {"a folder", nullptr, Expect::Damaged},
        {"a 1 MB line", [](const std::string& s) { return insertAfterFirstLine(s, std::string(1 << 20, '7') + "\r\n"); },
         Expect::Damaged},
        {"binary", [](const std::string&) { return binaryBytes(); }, Expect::Damaged},
        {"a 0x1A byte", [](const std::string& s) { return insertAfterFirstLine(s, "\x1A"); }, Expect::Damaged},
        {"UTF-16", utf16, Expect::Damaged},
        {"a byte-order mark", [](const std::string& s) { return "\xEF\xBB\xBF" + s; }, Expect::Whole},
        {"CR-only line ends", [](const std::string& s) { return replaceAll(s, "\r\n", "\r"); }, Expect::Whole},
        {"LF-only line ends", [](const std::string& s) { return replaceAll(s, "\r\n", "\n"); }, Expect::Whole},
        {"no line end at the end", [](const std::string& s) { return s.substr(0, s.size() - 2); }, Expect::Any},
        {"a line twice", [](const std::string& s) { return insertAfterFirstLine(s, s.substr(0, s.find('\n') + 1)); },
         Expect::Any},
        {"NaN", [](const std::string& s) { return replaceNumber(s, "nan"); }, Expect::Any},
        {"infinity", [](const std::string& s) { return replaceNumber(s, "inf"); }, Expect::Any},
        {"1e308", [](const std::string& s) { return replaceNumber(s, "1e308"); }, Expect::Any},
        {"-1e308", [](const std::string& s) { return replaceNumber(s, "-1e308"); }, Expect::Any},
        {"2147483648", [](const std::string& s) { return replaceNumber(s, "2147483648"); }, Expect::Any},
        {"-2147483649", [](const std::string& s) { return replaceNumber(s, "-2147483649"); }, Expect::Any},
        {"20 digits", [](const std::string& s) { return replaceNumber(s, "99999999999999999999"); }, Expect::Any},
        {"a negative number", [](const std::string& s) { return replaceNumber(s, "-7"); }, Expect::Any},
    };
    return list;
}

// ---- The cases ----

struct Case {
    std::string name;
    std::string file;                                      // a name of folderFiles()
    std::function<std::string(const std::string&)> apply;  // null: a folder in the file's place
    Expect expect;
    // Further checks on the opened folder; may be null.
    std::function<void(const OpenFolder&)> check;
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    // Every file meets every damage. A file without a reader state gets Expect::Any, whatever the
    // damage says, as there is nothing to ask.
    for (const FolderFile& file : folderFiles())
        for (const Damage& d : damages())
            cases.push_back(Case{std::string(file.name) + ": " + d.name, file.name, d.apply,
                                 file.state ? d.expect : Expect::Any, nullptr});

    // The objects are opened but never closed: depth 2 gives {"a":{"a": and nothing more. The
    // depth is there to strain a recursive reader.
    auto nested = [](int depth) {
        return [depth](const std::string&) {
            std::string s;
            for (int k = 0; k < depth; ++k)
                s += "{\"a\":";
            return s;
        };
    };
    cases.push_back(Case{"ResultData.json: 20000 nested objects", "ResultData.json", nested(20000), Expect::Any,
                         [](const OpenFolder& f) {
                             for (bool read : f.panelsRead)
                                 EXPECT_FALSE(read);
                         }});
    cases.push_back(Case{"ResultData.json: 2000 nested objects", "ResultData.json", nested(2000), Expect::Any,
                         nullptr});
    // The first document is intact; the text behind it alone has to make the reader refuse the
    // file.
    cases.push_back(Case{"ResultData.json: a second document", "ResultData.json",
                         [](const std::string& s) { return s + "{}"; }, Expect::Any,
                         [](const OpenFolder& f) { EXPECT_FALSE(f.panelsRead[0]); }});
    // The counterpart to the refusals above: with the file unchanged all panels are read, so the
    // refusals come from the damage.
    cases.push_back(Case{"ResultData.json: the good file", "ResultData.json",
                         [](const std::string& s) { return s; }, Expect::Any, [](const OpenFolder& f) {
                             for (bool read : f.panelsRead)
                                 EXPECT_TRUE(read);
                         }});

    // A leading BOM made the first line fail and a gap pad the list, so that
    // hotspot 0-0 became a deletion candidate at (0, 0).
    cases.push_back(Case{"hotspots: a byte-order mark keeps entry 0-0", "hotspots",
                         [](const std::string& s) { return "\xEF\xBB\xBF" + s; }, Expect::Whole,
                         [](const OpenFolder& f) {
                             ASSERT_EQ(f.data->getHotspotCount(0), 2);
                             POINT p;
                             f.data->getHotspot(0, 0, &p);
                             EXPECT_EQ(p.x, 5);
                             EXPECT_EQ(f.data->getHotspotType(0, 0), Enabled);
                         }});
    cases.push_back(Case{"flight data: an empty file is written again", "flight data",
                         [](const std::string&) { return std::string(); }, Expect::Any, [](const OpenFolder& f) {
                             const std::wstring path = std::wstring(f.data->getCachePath()) + L"\\FlightData.txt";
                             EXPECT_EQ(linesOf(readFileBytes(path)).size(), static_cast<size_t>(kPictures));
                         }});
    // The good file ends with a line end, so the added text starts a line of its own.
    auto appended = [](const char* line) { return [line](const std::string& s) { return s + line; }; };
    auto hotspotsBounded = [](const OpenFolder& f) {
        for (int i = 0; i < f.data->getDataCount(); ++i)
            EXPECT_LE(f.data->getHotspotCount(i), 2) << i;
    };
    cases.push_back(Case{"hotspots: index 65535", "hotspots", appended("0-65535,x:1,y:1,enable:2\r\n"),
                         Expect::Damaged, hotspotsBounded});
    // The entries after a gap keep their indices, so that links still find
    // them, as far as the damaged lines before it can fill the gap; a gap
    // that no line fills was padded up to the file's size.
    cases.push_back(Case{"hotspots: a gap 5-9 that no line fills", "hotspots", appended("5-9,x:1,y:1,enable:2\r\n"),
                         Expect::Damaged, hotspotsBounded});
    cases.push_back(Case{"hotspots: a gap 5-4 after two damaged lines", "hotspots",
                         appended("5-2,x:1,y:#,enable:2\r\n5-3,x:#,y:1,enable:2\r\n5-4,x:1,y:1,enable:2\r\n"),
                         Expect::Damaged, [](const OpenFolder& f) {
                             ASSERT_EQ(f.data->getHotspotCount(5), 5);
                             for (int j = 2; j < 4; ++j)
                                 EXPECT_TRUE(f.data->isStandIn(5, j)) << j;
                             POINT p;
                             f.data->getHotspot(5, 4, &p);
                             EXPECT_EQ(p.x, 1);
                             EXPECT_TRUE(f.data->isEnabledHotspot(5, 4));
                             for (int i = 0; i < 5; ++i)
                                 EXPECT_LE(f.data->getHotspotCount(i), 2) << i;
                         }});
    cases.push_back(Case{"hotspots: type 4", "hotspots", appended("5-2,x:1,y:1,enable:4\r\n"), Expect::Damaged,
                         hotspotsBounded});
    // Picture 5 already has 0 and 1, so index 2 leaves no gap, and type 3 is accepted where type 4
    // above is not.
    cases.push_back(Case{"hotspots: the next index", "hotspots", appended("5-2,x:1,y:1,enable:3\r\n"),
                         Expect::Whole, [](const OpenFolder& f) { EXPECT_EQ(f.data->getHotspotCount(5), 3); }});

    // Values the program cannot use.
    auto replaceLine = [](int line, const std::string& by) {
        // The line number counts from 0 and must exist in the file. The text is put together again
        // with CR LF, so the replaced line is the only damage.
        return [line, by](const std::string& s) {
            std::vector<std::string> lines = linesOf(s);
            lines[line] = by;
            std::string out;
            for (const std::string& l : lines)
                out += l + "\r\n";
            return out;
        };
    };
    // Picture 0 was saved with an x ratio of 1.5. Reading 1.76 shows that the bad fourth line made
    // the reader drop the whole file, not just that line.
    auto defaultCamera = [](const OpenFolder& f) {
        CameraInfo c{};
        f.data->getCameraInfo(0, &c);
        EXPECT_EQ(c.ratioX, 1.76);
        double ox, oy, rx, ry, d;
        f.data->getalldata(&ox, &oy, &rx, &ry, &d);
        EXPECT_GT(rx, 0);
        EXPECT_GT(ry, 0);
    };
    // One fault per line: a y ratio of zero, NaN or infinity, a datatype other than 0 or 1, and a
    // base direction of 0.5 where the other lines say 0.25.
    for (const char* line : {"0,0,0,1.5,0,0.25,0", "0,0,nan,1.5,0,0.25,0", "0,0,inf,1.5,0,0.25,0",
                             "0,0,1.5,1.5,0,0.25,2", "0,0,1.5,1.5,0,0.5,0"})
        cases.push_back(Case{std::string("camera: ") + line, "camera", replaceLine(3, line), Expect::Damaged,
                             defaultCamera});
    // The bad line is the third, yet the saved x of picture 1 must be gone too: the positions are
    // taken together or not at all. The limits on the extent show that 1e308 did not reach the
    // area's size.
    auto gpsPositions = [](const OpenFolder& f) {
        InternalPositionInfo p{};
        f.data->getPosition(1, &p);
        EXPECT_NE(p.x, 12.5);
        double minX, minY, maxX, maxY;
        f.data->getDataAreaSize2(&minX, &minY, &maxX, &maxY);
        EXPECT_LT(maxX - minX, 1e4);
        EXPECT_LT(maxY - minY, 1e4);
    };
    for (const char* line : {"x:1e308,y:0,h:30,dir:0", "x:0,y:0,h:-1,dir:0", "x:0,y:0,h:30,dir:nan"})
        cases.push_back(Case{std::string("positions: ") + line, "positions", replaceLine(2, line), Expect::Damaged,
                             gpsPositions});
    cases.push_back(Case{"calibration log: height 1e308", "calibration log",
                         [](const std::string& s) { return replaceAll(s, "Height: 20.5", "Height: 1e308"); },
                         Expect::Any, [](const OpenFolder& f) {
                             // With the 1e308 line left out, the other line's 21.5 is the ground
                             // height: 60 - 21.5 = 38.5.
                             EXPECT_NEAR(f.data->getGPSHeight(0), 60 - 21.5, 1e-9);
                         }});
    // The threshold belongs to the process, and edit() raises it in earlier cases, so -1 here
    // depends on the opening having set it.
    auto thresholdKept = [](const OpenFolder&) {
        EXPECT_FLOAT_EQ(mainWindowOperations().getThresholdTemp(), -1.0f);
    };
    for (const char* line : {"threshold:nan", "threshold:1e308", "threshold:NaN"})
        cases.push_back(Case{std::string("panel temperatures: ") + line, "panel temperatures", replaceLine(0, line),
                             Expect::Damaged, thresholdKept});
    cases.push_back(Case{"panel temperatures: max 1e308", "panel temperatures",
                         replaceLine(1, "id:0,max:1e308,min:20,ave:30"), Expect::Damaged, nullptr});
    // Only the bad vertex is dropped here; the other three of the four stay, unlike the camera and
    // position files.
    cases.push_back(Case{"area: a vertex at 1e308", "area", replaceLine(1, "1e308,0"), Expect::Damaged,
                         [](const OpenFolder& f) { EXPECT_EQ(f.areaPoints.size(), 3u); }});

    // A result file cut short opens the pictures it lists, and says so.
    cases.push_back(Case{"result file: cut at 60 % is reported", "result file",
                         [](const std::string& s) { return s.substr(0, s.size() * 6 / 10); }, Expect::Any,
                         [](const OpenFolder& f) {
                             EXPECT_TRUE(f.data->isResultFileShort());
                             // The pictures opened are those with a line in the file, fewer than
                             // six, while the frame count still finds all six on the disk.
                             EXPECT_EQ(f.data->getResultLineCount(), f.data->getDataCount());
                             EXPECT_LT(f.data->getResultLineCount(), kPictures);
                             EXPECT_EQ(f.data->getFrameCount(), kPictures);
                             ASSERT_NE(f.data->getResultFilePath(), nullptr);
                             EXPECT_NE(std::wstring(f.data->getResultFilePath()).find(L"Tavrelo_Result"),
                                       std::wstring::npos);
                         }});
    cases.push_back(Case{"result file: whole", "result file", [](const std::string& s) { return s; }, Expect::Any,
                         [](const OpenFolder& f) { EXPECT_FALSE(f.data->isResultFileShort()); }});

    // Empty and one-member link groups counted as unique hotspots.
    cases.push_back(Case{"links: group 10 alone", "links", [](const std::string&) { return "10,4,1\n10,5,1\n"; },
                         Expect::Damaged, [](const OpenFolder& f) {
                             // The lines hold group, picture and hotspot. Group number 10 must not
                             // create groups 0 to 9 before it; the 12 hotspots with two joined
                             // into one give 11.
                             EXPECT_EQ(f.links->linkCount(), 1);
                             EXPECT_EQ(f.data->getUniqueHotspotCount(), 12 - 2 + 1);
                         }});
    // Group 0 joins pictures 0 and 1; groups 1 and 2 have one member each and must not count, so
    // again one link and 11 unique hotspots remain.
    cases.push_back(Case{"links: one-member groups", "links",
                         [](const std::string&) { return "0,0,0\n0,1,0\n1,2,0\n2,3,0\n"; }, Expect::Damaged,
                         [](const OpenFolder& f) {
                             EXPECT_EQ(f.links->linkCount(), 1);
                             EXPECT_EQ(f.data->getUniqueHotspotCount(), 12 - 2 + 1);
                         }});
    return cases;
}

struct FileSnapshot {
    bool exists = false;
    bool directory = false;
    std::string bytes;
};

class DamagedFolder : public ::testing::Test {
protected:
    // The good folder is built once for the suite, and each case damages a copy of it.
    static void SetUpTestSuite()
    {
        good = new TempDir(L"good");
        writeGoodFolder(good->path());
    }
    static void TearDownTestSuite()
    {
        delete good;
        good = nullptr;
    }

    static TempDir* good;
};

TempDir* DamagedFolder::good = nullptr;

// A folder standing in a file's place is recorded with empty bytes, so the directory flag has to
// be looked at before the bytes are compared.
std::map<std::string, FileSnapshot> snapshot(const std::wstring& folder)
{
    std::map<std::string, FileSnapshot> files;
    for (const FolderFile& f : folderFiles()) {
        FileSnapshot& s = files[f.name];
        const std::wstring path = folder + L"\\" + f.path;
        s.exists = exists(path);
        s.directory = isDirectory(path);
        if (s.exists && !s.directory)
            s.bytes = readFileBytes(path);
    }
    return files;
}

// Goes through one case: copy and damage, open, check the read state, save untouched, then edit
// and save twice. A failed ASSERT leaves only this function, so the remaining cases still run.
void runCase(const Case& c, const std::wstring& goodFolder, Watchdog& watchdog)
{
    SCOPED_TRACE(c.name);
    TempDir dir(L"damaged");
    ASSERT_TRUE(copyTree(goodFolder, dir.path()));
    const FolderFile& target = fileNamed(c.file);
    const std::wstring targetPath = dir.file(target.path);
    if (c.apply) {
        ASSERT_TRUE(writeFileBytes(targetPath, c.apply(readFileBytes(targetPath))));
    } else {
        // The file has to go first, because a folder cannot be created under a name that is in
        // use.
        DeleteFileW(targetPath.c_str());
        ASSERT_TRUE(CreateDirectoryW(targetPath.c_str(), nullptr));
    }
    // Taken after the damage: what the saves must preserve is the damaged text, not the good one.
    const std::map<std::string, FileSnapshot> before = snapshot(dir.path());

    // Starts after the folder is prepared, so copying does not use up the time. Declared before
    // the OpenFolder, it is destroyed after it, and a hang while closing is caught too.
    const Watchdog::Scope timed(watchdog, c.name);
    const size_t memory = privateBytes();
    OpenFolder f;
    if (!f.open(dir.path())) {
        // Nothing opened: nothing may have been written.
        for (const auto& entry : snapshot(dir.path()))
            EXPECT_EQ(entry.second.bytes, before.at(entry.first).bytes) << entry.first;
        return;
    }
    const size_t opened = privateBytes();
    // The sizes are unsigned: if memory shrank, the plain difference would wrap to a huge value
    // and fail the limit.
    EXPECT_LT(opened > memory ? opened - memory : 0, kCaseMemory);
    if (target.state && c.expect != Expect::Any) {
        const CacheRead read = target.state(f)->read();
        if (c.expect == Expect::Whole)
            EXPECT_EQ(read, CacheRead::Whole);
        else
            EXPECT_TRUE(read == CacheRead::Damaged || read == CacheRead::NotRead) << static_cast<int>(read);
    }
    if (c.check)
        c.check(f);

    // Saved without an edit: no line of any file is lost or changed.
    const std::vector<std::wstring> failed = f.save();
    // The damaged path is the only one allowed to fail, as when a folder stands in its place.
    for (const std::wstring& path : failed)
        EXPECT_EQ(path, targetPath) << "a save failed";
    for (const FolderFile& file : folderFiles()) {
        const std::wstring path = dir.file(file.path);
        const FileSnapshot& was = before.at(file.name);
        EXPECT_EQ(isDirectory(path), was.directory) << file.name;
        // An empty flight-data file is written again (it loses no line), and
        // so is one whose lines are not all sensor lines, kept as ".bak".
        const bool flight = file.path == L"cache\\FlightData.txt";
        const bool flightKept = flight && exists(path + L".bak");
        if (flightKept) {
            EXPECT_EQ(readFileBytes(path + L".bak"), was.bytes) << file.name;
            EXPECT_EQ(linesOf(readFileBytes(path)).size(), static_cast<size_t>(kPictures)) << file.name;
        } else {
            EXPECT_FALSE(exists(path + L".bak")) << file.name;
        }
        // Left out are files with nothing to compare and the flight data that was written anew.
        // The rest is compared by value, since a save may write a number in another form.
        if (was.exists && !was.directory && !(flight && was.bytes.empty()) && !flightKept) {
            EXPECT_EQ(valuesOf(readFileBytes(path)), valuesOf(was.bytes)) << file.name;
        }
    }

    // After edits every file is written; one that was not read whole is
    // first kept as ".bak", and a second save keeps that ".bak". Links wait
    // for their hotspots: with no hotspot file to write they are reported
    // and kept as they were.
    if (f.data->getDataCount() < 2)
        return;
    // Noted before the first edited save, because in both rounds the ".bak" depends on how the
    // file was read at opening, not on its state after it was written.
    std::map<std::string, bool> whole;
    for (const FolderFile& file : folderFiles())
        if (file.state)
            whole[file.name] = file.state(f)->readWhole();
    const std::wstring linkPath = dir.file(fileNamed("links").path);
    const bool linksWait = c.file == "hotspots" && before.at("hotspots").directory;
    // The second round finds files the first one has already rewritten; a backup made again would
    // replace the damaged text with edited text, and the comparison below would show it.
    for (int round = 0; round < 2; ++round) {
        f.edit();
        const std::vector<std::wstring> editFailed = f.save();
        for (const std::wstring& path : editFailed)
            EXPECT_TRUE(path == targetPath || (linksWait && path == linkPath)) << "a save failed";
        for (const FolderFile& file : folderFiles()) {
            if (!file.state)
                continue;
            const std::wstring path = dir.file(file.path);
            const FileSnapshot& was = before.at(file.name);
            if (linksWait && path == linkPath) {
                EXPECT_NE(std::find(editFailed.begin(), editFailed.end(), linkPath), editFailed.end());
                EXPECT_FALSE(exists(path + L".bak"));
                EXPECT_EQ(readFileBytes(path), was.bytes) << "links beside unsaved hotspots";
                continue;
            }
            // A missing file has nothing to keep, a folder cannot be kept as a file, and a file
            // read whole loses nothing when it is rewritten.
            const bool kept = was.exists && !was.directory && !whole[file.name];
            EXPECT_EQ(exists(path + L".bak"), kept) << file.name;
            if (kept) {
                EXPECT_EQ(readFileBytes(path + L".bak"), was.bytes) << file.name;
            }
            // A folder cannot be overwritten, so the failure has to be reported. In the other
            // cases differing bytes prove that the edit reached the file, which is why edit()
            // changes the data of each one.
            if (was.directory)
                EXPECT_FALSE(editFailed.empty()) << file.name << " cannot be written, and says so";
            else
                EXPECT_NE(readFileBytes(path), was.bytes) << file.name << " holds the edit";
        }
    }
}

TEST_F(DamagedFolder, everyCaseLoadsAndSavesWithoutLossOrHang)
{
    Watchdog watchdog;
    const std::vector<Case> cases = allCases();
    // Guards against a table that has shrunk unnoticed: 11 files times 21 damages give 231 cases
    // before the special ones are added.
    EXPECT_GT(cases.size(), 200u);
    for (const Case& c : cases)
        runCase(c, good->path(), watchdog);
}

}  // namespace
