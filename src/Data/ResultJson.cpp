#include "ResultJson.h"

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <share.h>
#include <utility>

#include <opencv2/imgproc.hpp>

#include "CacheFile.h"
#include "Graphics.h"
#include "JsonDocument.h"
#include "JsonText.h"
#include "Mutex.h"
#include "ResultData.h"

const wchar_t* const kResultDataLockName = L"veltarion::ResultData";

namespace {

const size_t kReadChunk = 1024;

bool truncatesTo(const picojson::value& id, int i)
{
    return id.is<double>() && std::trunc(id.get<double>()) == double(i);
}

int toInt(const picojson::value& v)
{
    if (!v.is<double>())
        throw ParseError();
    const double d = std::trunc(v.get<double>());
    if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max()))
        throw ParseError();
    return static_cast<int>(d);
}

// The first image object whose "id" truncates to i, or null.
template <typename Array, typename Value>
Value* findImage(Array& images, int i)
{
    for (Value& image : images) {
        if (!image.template is<picojson::object>())
            continue;
        auto& object = image.template get<picojson::object>();
        auto id = object.find("id");
        if (id != object.end() && truncatesTo(id->second, i))
            return &image;
    }
    return nullptr;
}


// Identity of one version of the file: index, size and last write time.
struct FileStamp {
    DWORD volume = 0, indexHigh = 0, indexLow = 0, sizeHigh = 0, sizeLow = 0;
    ULONGLONG written = 0;  // 100 ns units
    bool operator==(const FileStamp& o) const
    {
        return volume == o.volume && indexHigh == o.indexHigh && indexLow == o.indexLow && sizeHigh == o.sizeHigh &&
               sizeLow == o.sizeLow && written == o.written;
    }
};

// Coarser than any file system's write-time resolution (FAT: 2 s).
const ULONGLONG kSettledAge = 30000000;  // 3 s in 100 ns units

ULONGLONG fileTimeValue(const FILETIME& t)
{
    return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

ULONGLONG systemTimeNow()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return fileTimeValue(now);
}

// Whether a later change of the file would show in its stamp.
bool isSettled(bool stamped, const FileStamp& stamp, ULONGLONG now)
{
    return stamped && stamp.written + kSettledAge < now;
}

bool stampOf(const std::wstring& path, FileStamp* stamp)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!ok)
        return false;
    stamp->volume = info.dwVolumeSerialNumber;
    stamp->indexHigh = info.nFileIndexHigh;
    stamp->indexLow = info.nFileIndexLow;
    stamp->sizeHigh = info.nFileSizeHigh;
    stamp->sizeLow = info.nFileSizeLow;
    stamp->written = fileTimeValue(info.ftLastWriteTime);
    return true;
}


// The document last read or written by this process. Parsing the whole
// file for every picture made a detection run quadratic in the number of
// pictures. The file is parsed again only when its bytes differ (by size or
// digest); its bytes are not even read when its stamp is unchanged and its
// write time was already older than the file system's time resolution when
// the bytes were last compared (then any later change, by any process or
// tool, would show in the stamp). Touched only while the named lock is held.
struct CachedDocument {
    std::wstring path;
    FileDocument document;
    bool valid = false;
    FileStamp stamp;
    bool settled = false;
    // A document that could not be read is remembered for the opening that
    // met it: one that is read per picture would otherwise be read again for
    // every picture. A new opening, or any change of the file's stamp, tries
    // it again; so does a file that was not yet settled when it failed.
    struct Failure {
        std::wstring path;
        unsigned long opening = 0;
        FileStamp stamp;
        bool remembered = false;
    } failure;
};

CachedDocument& cachedDocument()
{
    static CachedDocument cache;
    return cache;
}


// Reads the whole file (binary mode) into `text`. A file larger than the
// text readers take (kMaxTextFileBytes) is unreadable and is not read.
JsonRead readFileText(const std::wstring& path, std::string& text)
{
    text.clear();
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info)) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? JsonRead::Missing : JsonRead::Invalid;
    }
    const uint64_t size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || size > kMaxTextFileBytes)
        return JsonRead::Invalid;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ? JsonRead::Missing : JsonRead::Invalid;
    text.reserve(static_cast<size_t>(size));
    char chunk[kReadChunk];
    size_t n;
    // A file that grows while it is read is held to the same bound.
    while (text.size() <= kMaxTextFileBytes && (n = fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, n);
    const bool readError = ferror(file) != 0;
    fclose(file);
    if (readError || text.size() > kMaxTextFileBytes)
        return JsonRead::Invalid;
    return text.empty() ? JsonRead::Missing : JsonRead::Ok;
}

// Whether the file holds the document's bytes: the stamp's size first, then
// the digest of the bytes read a chunk at a time; false also when it cannot
// be read.
bool fileHolds(const std::wstring& path, const FileStamp& stamp, const FileDocument& document)
{
    const uint64_t size = (uint64_t(stamp.sizeHigh) << 32) | stamp.sizeLow;
    if (size != document.size || size == 0 || size > kMaxTextFileBytes)
        return false;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return false;
    std::vector<char> chunk(64 * kReadChunk);
    uint64_t read = 0, digest = kDigestStart;
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), file)) > 0) {
        digest = digestOf(chunk.data(), n, digest);
        read += n;
    }
    const bool same = !ferror(file) && read == document.size && digest == document.digest;
    fclose(file);
    return same;
}

// The whole text must be one document, nested no deeper than the file's
// shape needs (JsonText.h).
JsonRead parseText(const std::string& text, picojson::value& out)
{
    return parseJsonText(text.data(), text.data() + text.size(), &out) ? JsonRead::Ok : JsonRead::Invalid;
}


// Remembers for `opening` that the file at `path` with `stamp` could not be
// read, when the stamp would show any later change.
void rememberFailure(const std::wstring& path, unsigned long opening, bool stamped, const FileStamp& stamp,
                     ULONGLONG now)
{
    CachedDocument::Failure& failure = cachedDocument().failure;
    failure.remembered = isSettled(stamped, stamp, now);
    failure.path = path;
    failure.opening = opening;
    failure.stamp = stamp;
}

// The current document of `path` for `opening` (the caller holds the named
// lock): the cached one when the file still holds its bytes, else `local`,
// parsed and moved into the cache. *document points at whichever holds it.
JsonRead currentDocument(const std::wstring& path, unsigned long opening, FileDocument& local,
                         FileDocument** document)
{
    CachedDocument& cache = cachedDocument();
    *document = &local;
    local = FileDocument();
    const ULONGLONG now = systemTimeNow();
    FileStamp stamp;
    const bool stamped = stampOf(path, &stamp);
    const bool samePath = cache.valid && cache.path == path;
    if (samePath && stamped && cache.settled && cache.stamp == stamp) {
        *document = &cache.document;
        return JsonRead::Ok;
    }
    const CachedDocument::Failure& failure = cache.failure;
    if (failure.remembered && failure.opening == opening && failure.path == path && stamped &&
        failure.stamp == stamp)
        return JsonRead::Invalid;
    cache.failure.remembered = false;
    // Most often the file still holds what this process last wrote or read.
    if (samePath && stamped && fileHolds(path, stamp, cache.document)) {
        cache.stamp = stamp;
        cache.settled = isSettled(stamped, stamp, now);
        *document = &cache.document;
        return JsonRead::Ok;
    }
    std::string text;
    JsonRead read = readFileText(path, text);
    if (read == JsonRead::Invalid)
        rememberFailure(path, opening, stamped, stamp, now);
    if (read != JsonRead::Ok)
        return read;
    cache.valid = false;
    read = parseDocument(text.data(), text.data() + text.size(), local) ? JsonRead::Ok : JsonRead::Invalid;
    if (read == JsonRead::Ok) {
        cache.path = path;
        std::swap(cache.document, local);
        cache.stamp = stamp;
        cache.settled = isSettled(stamped, stamp, now);
        cache.valid = true;
        *document = &cache.document;
    } else {
        rememberFailure(path, opening, stamped, stamp, now);
    }
    return read;
}

// Byte ranges of the file, read through one handle and a window of the
// file, so that ranges taken in the file's order (a rewrite's) read it once
// from start to end. Opened to keep writers out, no other program can
// change or replace the file while the handle is open, and the file cannot
// be opened while another program has it open for writing.
class FileRanges {
public:
    // A window of `windowBytes` at a time: a megabyte for a rewrite's
    // ranges, one range's length for a single read.
    explicit FileRanges(const std::wstring& path, bool keepWritersOut = false, size_t windowBytes = kWindow)
        : file(keepWritersOut ? _wfsopen(path.c_str(), L"rb", _SH_DENYWR) : _wfopen(path.c_str(), L"rb")),
          windowBytes(std::max<size_t>(1, windowBytes))
    {
    }
    ~FileRanges() { close(); }
    FileRanges(const FileRanges&) = delete;
    FileRanges& operator=(const FileRanges&) = delete;

    // [offset, offset + length) into `bytes`; false when it cannot be read whole.
    bool read(uint64_t offset, size_t length, std::string& bytes)
    {
        bytes.clear();
        while (bytes.size() < length) {
            const uint64_t at = offset + bytes.size();
            if (at < windowStart || at >= windowStart + window.size()) {
                if (!fill(at))
                    return false;
            }
            const size_t from = static_cast<size_t>(at - windowStart);
            const size_t count = std::min(length - bytes.size(), window.size() - from);
            bytes.append(window.data() + from, count);
        }
        return true;
    }
    void close()
    {
        if (file)
            fclose(file);
        file = nullptr;
    }

private:
    static constexpr size_t kWindow = 1 << 20;

    bool fill(uint64_t at)
    {
        window.resize(windowBytes);
        const size_t n = file && _fseeki64(file, static_cast<long long>(at), SEEK_SET) == 0
                             ? fread(window.data(), 1, window.size(), file)
                             : 0;
        window.resize(n);
        windowStart = at;
        return n > 0;
    }

    FILE* file;
    size_t windowBytes;
    std::vector<char> window;
    uint64_t windowStart = 0;
};

// Parses a serialisation that this file made; throws ParseError otherwise.
picojson::value parseOwn(const char* begin, size_t length)
{
    picojson::value value;
    std::string error;
    picojson::parse(value, begin, begin + length, &error);
    if (!error.empty())
        throw ParseError();
    return value;
}

// The first element whose "id" truncates to i (as findImage), or null.
template <typename Span>
Span* findSpan(std::vector<Span>& spans, int i)
{
    for (Span& span : spans)
        if (span.numbered && std::trunc(span.key) == double(i))
            return &span;
    return nullptr;
}

picojson::value toJson(const PanelPolygons& polygons)
{
    picojson::array panels;
    panels.reserve(polygons.size());
    for (const std::vector<cv::Point>& polygon : polygons) {
        picojson::array corners;
        for (const cv::Point& p : polygon) {
            picojson::array xy{picojson::value(double(p.x)), picojson::value(double(p.y))};
            corners.emplace_back(xy);
        }
        panels.emplace_back(corners);
    }
    return picojson::value(panels);
}

}  // namespace

JsonRead readJsonFile(const std::wstring& path, picojson::value& out)
{
    out = picojson::value();
    std::string text;
    const JsonRead read = readFileText(path, text);
    return read == JsonRead::Ok ? parseText(text, out) : read;
}

bool writeJsonFile(const std::wstring& path, const picojson::value& root)
{
    try {
        return replaceFile(path.c_str(), root.serialize(), false);
    } catch (...) {
        return false;
    }
}

cv::Point getValueAsCvPoint(const picojson::value& point)
{
    if (point.is<picojson::array>()) {
        const picojson::array& xy = point.get<picojson::array>();
        if (xy.size() != 2)
            throw ParseError();
        return cv::Point(toInt(xy[0]), toInt(xy[1]));
    }
    if (point.is<picojson::object>()) {
        const picojson::object& xy = point.get<picojson::object>();
        auto x = xy.find("x"), y = xy.find("y");
        if (x == xy.end() || y == xy.end())
            throw ParseError();
        return cv::Point(toInt(x->second), toInt(y->second));
    }
    throw ParseError();
}

PanelPolygons getPanels(int i, const picojson::value& root)
{
    if (!root.is<picojson::object>())
        throw ParseError();
    const picojson::object& object = root.get<picojson::object>();
    auto images = object.find("images");
    if (images == object.end() || !images->second.is<picojson::array>())
        throw ParseError();
    const picojson::value* image =
        findImage<const picojson::array, const picojson::value>(images->second.get<picojson::array>(), i);
    if (!image)
        throw ParseError();
    const picojson::object& entry = image->get<picojson::object>();
    auto panels = entry.find("panels");
    if (panels == entry.end() || !panels->second.is<picojson::array>())
        throw ParseError();
    PanelPolygons out;
    for (const picojson::value& polygon : panels->second.get<picojson::array>()) {
        if (!polygon.is<picojson::array>() || polygon.get<picojson::array>().size() != 4)
            throw ParseError();
        std::vector<cv::Point> corners;
        for (const picojson::value& point : polygon.get<picojson::array>())
            corners.push_back(getValueAsCvPoint(point));
        out.push_back(corners);
    }
    return out;
}

bool compareById(const picojson::value& a, const picojson::value& b)
{
    return imageKey(a) < imageKey(b);
}

std::wstring resultJsonPath(const ResultData& data)
{
    return std::wstring(data.getDataPath() ? data.getDataPath() : L"") + L"\\ResultData.json";
}

bool getPanels(const ResultData& data, int i, PanelPolygons& polygons)
{
    polygons.clear();
    if (!data.getDataPath())
        return false;
    const std::wstring path = resultJsonPath(data);
    Mutex lock(kResultDataLockName);
    if (!lock.wait())
        return false;
    try {
        FileDocument local;
        FileDocument* document = nullptr;
        if (currentDocument(path, data.getOpeningId(), local, &document) != JsonRead::Ok || !document->hasImages)
            return false;
        const ImageSpan* image = findSpan(document->images, i);
        std::string bytes;
        if (!image || !FileRanges(path, false, image->length).read(image->offset, image->length, bytes))
            return false;
        // Picture i's element alone, in the document shape that the
        // structural reader takes.
        picojson::array images(1);
        images[0] = parseOwn(bytes.data(), bytes.size());
        picojson::object root;
        root["images"] = picojson::value(picojson::array());
        root["images"].get<picojson::array>().swap(images);
        polygons = getPanels(i, picojson::value(root));
        return true;
    } catch (...) {
        polygons.clear();
        return false;
    }
}

namespace {

// Pictures and their "panels" arrays, serialised.
typedef std::vector<std::pair<int, std::string>> PanelEntries;

// An element of the "images" array being built: its bytes in the old file
// at [offset, offset + length) (`compact` when they are its compact
// serialisation), or its serialisation in `fresh`.
struct ImagePiece {
    double key;
    bool numbered;
    const std::string* fresh;
    uint64_t offset;
    size_t length;
    bool compact;
};

// The piece's serialisation: the fresh one, or the old file's bytes
// (serialised anew when another tool spaced them otherwise). Throws
// ParseError when the file cannot be read.
const std::string& pieceText(const ImagePiece& piece, FileRanges& old, std::string& bytes)
{
    if (piece.fresh)
        return *piece.fresh;
    if (!old.read(piece.offset, piece.length, bytes))
        throw ParseError();
    if (!piece.compact)
        bytes = parseOwn(bytes.data(), bytes.size()).serialize();
    return bytes;
}

// Picture i's element with the serialised `panels`: the piece's element
// with its "panels" replaced (its other keys kept), or a new {"id", "panels"}
// object; its serialisation goes to `fresh`.
void setPiece(ImagePiece& piece, bool existing, int i, const std::string& panels, std::deque<std::string>& fresh,
              FileRanges& old)
{
    picojson::value element;
    if (existing) {
        std::string bytes;
        const std::string& text = pieceText(piece, old, bytes);
        element = parseOwn(text.data(), text.size());
    } else {
        element = picojson::value(picojson::object());
    }
    picojson::object& object = element.get<picojson::object>();
    if (!existing)
        object["id"] = picojson::value(double(i));
    object["panels"] = parseOwn(panels.data(), panels.size());
    fresh.push_back(element.serialize());
    piece = ImagePiece{existing ? piece.key : double(i), true, &fresh.back(), 0, fresh.back().size(), true};
}

// A new file written from the start, with the size and digest of what went
// into it.
class DocumentWriter {
public:
    explicit DocumentWriter(const std::wstring& path) : file(_wfopen(path.c_str(), L"wb"))
    {
        if (file)
            setvbuf(file, nullptr, _IOFBF, 1 << 20);
    }
    ~DocumentWriter()
    {
        if (file)
            fclose(file);
    }
    DocumentWriter(const DocumentWriter&) = delete;
    DocumentWriter& operator=(const DocumentWriter&) = delete;

    void write(const char* bytes, size_t count)
    {
        ok = ok && file && fwrite(bytes, 1, count, file) == count;
        digest = digestOf(bytes, count, digest);
        size += count;
    }
    void write(const std::string& text) { write(text.data(), text.size()); }
    // False when anything could not be written.
    bool finish()
    {
        if (!file)
            return false;
        ok = fflush(file) == 0 && ok;
        ok = fclose(file) == 0 && ok;
        file = nullptr;
        return ok;
    }

    uint64_t size = 0;
    uint64_t digest = kDigestStart;

private:
    FILE* file;
    bool ok = true;
};

// Writes `root` compactly as picojson does, its "images" array made of the
// pieces in order, and sets `next` to what was written.
void writeDocument(DocumentWriter& out, const picojson::value& root, const std::vector<ImagePiece>& pieces,
                   FileRanges& old, FileDocument& next)
{
    next.images.clear();
    next.images.reserve(pieces.size());
    out.write("{", 1);
    const picojson::object& object = root.get<picojson::object>();
    std::string bytes;
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (member != object.begin())
            out.write(",", 1);
        std::string key;
        picojson::serialize_str(member->first, std::back_inserter(key));
        out.write(key);
        out.write(":", 1);
        if (member->first != "images") {
            out.write(member->second.serialize());
            continue;
        }
        out.write("[", 1);
        for (size_t k = 0; k < pieces.size(); ++k) {
            if (k > 0)
                out.write(",", 1);
            const std::string& text = pieceText(pieces[k], old, bytes);
            next.images.push_back(ImageSpan{pieces[k].key, pieces[k].numbered, out.size, text.size(), true});
            out.write(text);
        }
        out.write("]", 1);
    }
    out.write("}", 1);
}

// One read-modify-write of the file with every entry, in order, the
// caller holding the named lock: the document that rewrites of the file for
// the entries one by one would leave (each sorts the images, so the first
// entry meets the file's order and the later ones a sorted array; an entry
// is set on the first element of its id, or a new element goes where the
// stable sort would put it, after the equal keys). A root that is not an
// object or an "images" that is not an array is replaced; a file that is
// not valid JSON is left alone. The new file is written beside the old one,
// copying the old one's elements piece by piece, and then moved over it.
// False when the file is invalid or the write fails.
bool writeEntries(const std::wstring& path, unsigned long opening, const PanelEntries& entries)
{
    if (entries.empty())
        return true;
    FileDocument local;
    FileDocument* current = nullptr;
    const std::wstring temporary = path + L".tmp";
    CachedDocument& cache = cachedDocument();
    try {
        // The old file's pieces are copied from where the check below finds
        // them, so it is held against other writers from before the check
        // until they are copied.
        FileRanges old(path, true);
        if (currentDocument(path, opening, local, &current) == JsonRead::Invalid)
            return false;
        FileDocument next;
        next.root = current->root;
        std::vector<ImagePiece> pieces;
        if (!next.root.is<picojson::object>()) {
            next.root = picojson::value(picojson::object());
        } else if (current->hasImages) {
            pieces.reserve(current->images.size() + entries.size());
            for (const ImageSpan& span : current->images)
                pieces.push_back(ImagePiece{span.key, span.numbered, nullptr, span.offset, span.length, span.compact});
        }
        next.root.get<picojson::object>()["images"] = picojson::value(picojson::array());
        next.hasImages = true;
        std::deque<std::string> fresh;
        const int first = entries.front().first;
        if (ImagePiece* image = findSpan(pieces, first)) {
            setPiece(*image, true, first, entries.front().second, fresh, old);
        } else {
            pieces.emplace_back();
            setPiece(pieces.back(), false, first, entries.front().second, fresh, old);
        }
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const ImagePiece& a, const ImagePiece& b) { return a.key < b.key; });
        for (size_t k = 1; k < entries.size(); ++k) {
            const int i = entries[k].first;
            if (ImagePiece* image = findSpan(pieces, i)) {
                setPiece(*image, true, i, entries[k].second, fresh, old);
                continue;
            }
            auto at = std::upper_bound(pieces.begin(), pieces.end(), double(i),
                                       [](double key, const ImagePiece& piece) { return key < piece.key; });
            at = pieces.insert(at, ImagePiece());
            setPiece(*at, false, i, entries[k].second, fresh, old);
        }
        bool written;
        {
            DocumentWriter out(temporary);
            writeDocument(out, next.root, pieces, old, next);
            // The old file is let go before it is replaced.
            old.close();
            written = out.finish();
            next.size = out.size;
            next.digest = out.digest;
        }
        written = written && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!written)
            DeleteFileW(temporary.c_str());
        cache.valid = written;
        if (written) {
            std::swap(cache.document, next);
            cache.path = path;
            cache.valid = stampOf(path, &cache.stamp);
            cache.settled = false;
        }
        return written;
    } catch (...) {
        DeleteFileW(temporary.c_str());
        cache.valid = false;
        return false;
    }
}

// Polygons waiting for their rewrite of one folder's file, and whether a
// thread of this process is rewriting it now.
struct PendingPanels {
    PanelEntries entries;
    bool writing = false;
    bool retried = false;  // the entries waiting failed to be written once
    bool failed = false;   // polygons were lost since the last flush
    std::chrono::steady_clock::time_point lastEnd;
    std::chrono::steady_clock::duration lastTook{0};
};

// A rewrite is due when the time since the last one ended is at least this
// many times the time it took: rewrites then take at most a tenth of a
// detection run's time, and the file's growth with the pictures is paid
// for by fewer rewrites, not by a run that grows with the square of them.
const int kRewriteSpacing = 9;

// Never destroyed: a ResultData that outlives the statics of this file
// still writes what is waiting.
std::mutex& pendingMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

std::condition_variable& pendingDone()
{
    static std::condition_variable* c = new std::condition_variable;
    return *c;
}

// Called with the mutex held.
PendingPanels& pendingFor(const std::wstring& path)
{
    static std::map<std::wstring, PendingPanels>* pending = new std::map<std::wstring, PendingPanels>;
    return (*pending)[path];
}

void addEntry(PanelEntries& entries, int i, std::string panels)
{
    for (auto& entry : entries) {
        if (entry.first == i) {
            entry.second.swap(panels);
            return;
        }
    }
    entries.emplace_back(i, std::move(panels));
}

// Takes the named lock and writes what is pending for the path by then
// (polygons queued while the lock is held elsewhere go with this rewrite),
// the caller having set `writing` under the mutex; clears `writing` and
// wakes those waiting.
bool writePending(const std::wstring& path, unsigned long opening, std::unique_lock<std::mutex>& held, int own = -1)
{
    PendingPanels& pending = pendingFor(path);
    held.unlock();
    Mutex lock(kResultDataLockName);
    const bool locked = lock.wait();
    held.lock();
    PanelEntries entries;
    entries.swap(pending.entries);
    held.unlock();
    const auto start = std::chrono::steady_clock::now();
    const bool written = locked && writeEntries(path, opening, entries);
    const auto end = std::chrono::steady_clock::now();
    lock.unlock();
    held.lock();
    pending.writing = false;
    pending.lastEnd = end;
    pending.lastTook = end - start;
    if (!written) {
        // The queued ones are tried once more with the next rewrite, before
        // what was queued since (a later entry for the same picture wins); a
        // second failure loses them. setPanels reports its own entry.
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [own](const std::pair<int, std::string>& e) { return e.first == own; }),
                      entries.end());
        if (pending.retried) {
            // Lost; what was queued since gets its own second try.
            pending.failed = pending.failed || !entries.empty();
            pending.retried = false;
        } else if (!entries.empty()) {
            for (const auto& entry : pending.entries)
                addEntry(entries, entry.first, entry.second);
            entries.swap(pending.entries);
            pending.retried = true;
        }
    } else {
        pending.retried = false;
    }
    pendingDone().notify_all();
    return written;
}

}  // namespace

bool setPanels(const ResultData& data, int i, const PanelPolygons& polygons)
{
    if (!data.getDataPath())
        return false;
    const std::wstring path = resultJsonPath(data);
    std::string panels = toJson(polygons).serialize();
    std::unique_lock<std::mutex> held(pendingMutex());
    PendingPanels& pending = pendingFor(path);
    pendingDone().wait(held, [&] { return !pending.writing; });
    addEntry(pending.entries, i, std::move(panels));
    pending.writing = true;
    return writePending(path, data.getOpeningId(), held, i);
}

void queuePanels(const ResultData& data, int i, const PanelPolygons& polygons)
{
    if (!data.getDataPath())
        return;
    const std::wstring path = resultJsonPath(data);
    std::string panels = toJson(polygons).serialize();
    std::unique_lock<std::mutex> held(pendingMutex());
    PendingPanels& pending = pendingFor(path);
    addEntry(pending.entries, i, std::move(panels));
    if (pending.writing || std::chrono::steady_clock::now() < pending.lastEnd + kRewriteSpacing * pending.lastTook)
        return;
    pending.writing = true;
    writePending(path, data.getOpeningId(), held);
}

bool writePendingPanels(const ResultData& data)
{
    if (!data.getDataPath())
        return true;
    const std::wstring path = resultJsonPath(data);
    std::unique_lock<std::mutex> held(pendingMutex());
    PendingPanels& pending = pendingFor(path);
    // Up to two rewrites: the entries of a rewrite that failed are tried
    // once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        pendingDone().wait(held, [&] { return !pending.writing; });
        if (pending.entries.empty())
            break;
        pending.writing = true;
        writePending(path, data.getOpeningId(), held);
    }
    const bool ok = !pending.failed;
    pending.failed = false;
    return ok;
}

void fillPanels(cv::Mat& picture, const PanelPolygons& polygons, const cv::Scalar& colour)
{
    for (const std::vector<cv::Point>& polygon : polygons) {
        const cv::Point* corners = polygon.data();
        const int count = static_cast<int>(polygon.size());
        cv::fillPoly(picture, &corners, &count, 1, colour, cv::LINE_8);
    }
}

bool savePanelPicture(const ResultData& data, int i, const PanelPolygons& polygons)
{
    wchar_t* infraredPath = nullptr;
    wchar_t* panelPath = nullptr;
    data.getFilePath(i, 1, &infraredPath);
    data.getFilePath(i, 2, &panelPath);
    std::unique_ptr<wchar_t[]> infrared(infraredPath), panel(panelPath);
    if (!infrared || !panel)
        return false;
    try {
        cv::Mat picture = Graphics::loadCVImage(infrared.get());
        if (picture.empty())
            return false;
        fillPanels(picture, polygons, cv::Scalar(0, 0, 255));
        std::unique_ptr<Gdiplus::Bitmap> bitmap(Graphics::toBitmap(&picture));
        CLSID jpeg;
        if (!bitmap || Graphics::GetEncoderClsid(L"image/jpeg", &jpeg) < 0)
            return false;
        return bitmap->Save(panel.get(), &jpeg, nullptr) == Gdiplus::Ok;
    } catch (...) {
        return false;
    }
}

bool ResultData::savePanelPicture(int i) const
{
    PanelPolygons polygons;
    if (!getPanels(*this, i, polygons))
        polygons.clear();
    return ::savePanelPicture(*this, i, polygons);
}
