#include "ResultJson.h"

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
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
#include <utility>

#include <opencv2/imgproc.hpp>

#include "CacheFile.h"
#include "Graphics.h"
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

// Key of an image object in the sort order of the file (compareById): its "id", or the largest double for an entry without a numeric one.
double imageKey(const picojson::value& v)
{
    if (v.is<picojson::object>()) {
        const picojson::object& o = v.get<picojson::object>();
        auto id = o.find("id");
        if (id != o.end() && id->second.is<double>())
            return id->second.get<double>();
    }
    return std::numeric_limits<double>::max();
}

bool isNumbered(const picojson::value& v)
{
    if (!v.is<picojson::object>())
        return false;
    const picojson::object& o = v.get<picojson::object>();
    auto id = o.find("id");
    return id != o.end() && id->second.is<double>();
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

// One element of the root's "images" array as a span of a serialised
// document: its place in the sort order (compareById) and whether findImage
// can find it.
struct ImageSpan {
    double key;
    bool numbered;  // an object whose "id" is a number
    size_t offset, length;
};

// "ResultData.json" held compactly: the document serialised as a rewrite
// writes it, with the elements of the root's "images" array as spans of
// that text. A tree of the whole document takes ten times the text in a
// dozen small blocks a polygon; rewritten in the middle of a detection run,
// its blocks are scattered between the detector's freed buffers, which can
// then no longer be reused whole, and the process grows with the pictures.
// Reading a picture's entry parses that element alone, and a rewrite parses
// only the elements it changes.
struct CompactDocument {
    std::string text;
    picojson::value root;    // its "images", when an array, left empty
    bool hasImages = false;  // the root is an object whose "images" is an array
    std::vector<ImageSpan> images;

    void swap(CompactDocument& other)
    {
        text.swap(other.text);
        root.swap(other.root);
        std::swap(hasImages, other.hasImages);
        images.swap(other.images);
    }
};

// The last document read or written by this process, with the bytes of the
// file when they are not the document's own serialisation (a file that
// another tool wrote). Parsing the whole file for every picture made a
// detection run quadratic in the number of pictures. The file is parsed
// again only when its bytes differ; its bytes are not even read when its
// stamp is unchanged and its write time was already older than the file
// system's time resolution when the bytes were last compared (then any
// later change, by any process or tool, would show in the stamp). Touched
// only while the named lock is held.
struct CachedDocument {
    std::wstring path;
    std::string fileBytes;  // empty when they are document.text
    CompactDocument document;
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

    const std::string& bytes() const { return fileBytes.empty() ? document.text : fileBytes; }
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

// Whether the file holds exactly `bytes` (the stamp's size first), read
// and compared a chunk at a time so that no second copy of a document of
// megabytes is made; false also when it cannot be read.
bool fileHolds(const std::wstring& path, const FileStamp& stamp, const std::string& bytes)
{
    const uint64_t size = (uint64_t(stamp.sizeHigh) << 32) | stamp.sizeLow;
    if (size != bytes.size() || size > kMaxTextFileBytes)
        return false;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return false;
    char chunk[16 * kReadChunk];
    size_t at = 0, n;
    bool same = true;
    while (same && (n = fread(chunk, 1, sizeof chunk, file)) > 0) {
        same = n <= bytes.size() - at && std::memcmp(chunk, bytes.data() + at, n) == 0;
        at += n;
    }
    same = same && !ferror(file) && at == bytes.size();
    fclose(file);
    return same;
}

// The whole text must be one document, nested no deeper than the file's
// shape needs (JsonText.h).
JsonRead parseText(const std::string& text, picojson::value& out)
{
    return parseJsonText(text.data(), text.data() + text.size(), &out) ? JsonRead::Ok : JsonRead::Invalid;
}

// The elements of an "images" array as they are parsed: their compact
// serialisations one after another, each with its span.
struct ImageList {
    std::string text;
    std::vector<ImageSpan> spans;

    void clear()
    {
        text.clear();
        spans.clear();
    }
    void add(const picojson::value& image)
    {
        const size_t offset = text.size();
        image.serialize(std::back_inserter(text));
        spans.push_back(ImageSpan{imageKey(image), isNumbered(image), offset, text.size() - offset});
    }
};

// The value of the root's "images": an array's elements are parsed one at a
// time and go to the list serialised, not into the tree.
class ImagesContext : public picojson::default_parse_context {
public:
    ImagesContext(picojson::value* out, size_t depths, ImageList* images)
        : default_parse_context(out, depths), images_(images)
    {
    }
    template <typename Iter>
    bool parse_array_item(picojson::input<Iter>& in, size_t)
    {
        picojson::value image;
        picojson::default_parse_context context(&image, depths_);
        if (!picojson::_parse(context, in))
            return false;
        images_->add(image);
        return true;
    }

private:
    ImageList* images_;
};

// The root as picojson builds it, but for the elements of its "images".
class RootContext : public picojson::default_parse_context {
public:
    RootContext(picojson::value* out, ImageList* images) : default_parse_context(out), images_(images) {}
    template <typename Iter>
    bool parse_object_item(picojson::input<Iter>& in, const std::string& key)
    {
        if (key != "images")
            return default_parse_context::parse_object_item(in, key);
        // As in a tree, a later "images" replaces an earlier one.
        images_->clear();
        ImagesContext context(&out_->get<picojson::object>()[key], depths_, images_);
        return picojson::_parse(context, in);
    }

private:
    ImageList* images_;
};

// An element of the "images" array being built: its serialisation in
// `source` at [offset, offset + length).
struct ImagePiece {
    double key;
    bool numbered;
    const std::string* source;
    size_t offset, length;
};

// The text and spans of `document` (its root and hasImages set): the root
// serialised compactly as picojson does, its "images" array made of the
// pieces in order.
void assemble(CompactDocument& document, const std::vector<ImagePiece>& pieces)
{
    std::string text;
    std::vector<ImageSpan> spans;
    if (!document.hasImages) {
        text = document.root.serialize();
    } else {
        size_t size = 0;
        for (const ImagePiece& piece : pieces)
            size += piece.length + 1;
        text.reserve(size + 64);
        spans.reserve(pieces.size());
        text += '{';
        const picojson::object& object = document.root.get<picojson::object>();
        for (auto member = object.begin(); member != object.end(); ++member) {
            if (member != object.begin())
                text += ',';
            picojson::serialize_str(member->first, std::back_inserter(text));
            text += ':';
            if (member->first != "images") {
                member->second.serialize(std::back_inserter(text));
                continue;
            }
            text += '[';
            for (size_t k = 0; k < pieces.size(); ++k) {
                if (k > 0)
                    text += ',';
                const ImagePiece& piece = pieces[k];
                spans.push_back(ImageSpan{piece.key, piece.numbered, text.size(), piece.length});
                text.append(*piece.source, piece.offset, piece.length);
            }
            text += ']';
        }
        text += '}';
    }
    document.text.swap(text);
    document.images.swap(spans);
}

// The whole text must be one document, nested no deeper than the file's
// shape needs (JsonText.h).
JsonRead parseCompact(const std::string& text, CompactDocument& out)
{
    ImageList images;
    picojson::value root;
    RootContext context(&root, &images);
    if (!parseJsonTextWith(text.data(), text.data() + text.size(), context))
        return JsonRead::Invalid;
    out = CompactDocument();
    out.root.swap(root);
    std::vector<ImagePiece> pieces;
    if (out.root.is<picojson::object>()) {
        const picojson::object& object = out.root.get<picojson::object>();
        auto list = object.find("images");
        out.hasImages = list != object.end() && list->second.is<picojson::array>();
    }
    if (out.hasImages) {
        pieces.reserve(images.spans.size());
        for (const ImageSpan& span : images.spans)
            pieces.push_back(ImagePiece{span.key, span.numbered, &images.text, span.offset, span.length});
    }
    assemble(out, pieces);
    return JsonRead::Ok;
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
JsonRead currentDocument(const std::wstring& path, unsigned long opening, CompactDocument& local,
                         CompactDocument** document)
{
    CachedDocument& cache = cachedDocument();
    *document = &local;
    local = CompactDocument();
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
    if (samePath && stamped && fileHolds(path, stamp, cache.bytes())) {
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
    cache.stamp = stamp;
    cache.settled = isSettled(stamped, stamp, now);
    if (samePath && cache.bytes() == text) {
        *document = &cache.document;
        return JsonRead::Ok;
    }
    cache.valid = false;
    read = parseCompact(text, local);
    if (read == JsonRead::Ok) {
        cache.path = path;
        cache.document.swap(local);
        if (cache.document.text == text)
            cache.fileBytes.clear();
        else
            cache.fileBytes.swap(text);
        cache.valid = true;
        *document = &cache.document;
    } else {
        rememberFailure(path, opening, stamped, stamp, now);
    }
    return read;
}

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
        CompactDocument local;
        CompactDocument* document = nullptr;
        if (currentDocument(path, data.getOpeningId(), local, &document) != JsonRead::Ok || !document->hasImages)
            return false;
        const ImageSpan* image = findSpan(document->images, i);
        if (!image)
            return false;
        // Picture i's element alone, in the document shape that the
        // structural reader takes.
        picojson::array images(1);
        images[0] = parseOwn(document->text.data() + image->offset, image->length);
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

// Picture i's element with the serialised `panels`: the piece's element
// with its "panels" replaced (its other keys kept), or a new {"id", "panels"}
// object; its serialisation goes to `fresh`.
void setPiece(ImagePiece& piece, bool existing, int i, const std::string& panels, std::deque<std::string>& fresh)
{
    picojson::value element;
    if (existing)
        element = parseOwn(piece.source->data() + piece.offset, piece.length);
    else
        element = picojson::value(picojson::object());
    picojson::object& object = element.get<picojson::object>();
    if (!existing)
        object["id"] = picojson::value(double(i));
    object["panels"] = parseOwn(panels.data(), panels.size());
    fresh.push_back(element.serialize());
    piece = ImagePiece{existing ? piece.key : double(i), true, &fresh.back(), 0, fresh.back().size()};
}

// One read-modify-write of the file with every entry, in order, the
// caller holding the named lock: the document that rewrites of the file for
// the entries one by one would leave (each sorts the images, so the first
// entry meets the file's order and the later ones a sorted array; an entry
// is set on the first element of its id, or a new element goes where the
// stable sort would put it, after the equal keys). A root that is not an
// object or an "images" that is not an array is replaced; a file that is
// not valid JSON is left alone. False when the file is invalid or the
// write fails.
bool writeEntries(const std::wstring& path, unsigned long opening, const PanelEntries& entries)
{
    if (entries.empty())
        return true;
    CompactDocument local;
    CompactDocument* current = nullptr;
    try {
        if (currentDocument(path, opening, local, &current) == JsonRead::Invalid)
            return false;
        CompactDocument next;
        next.root = current->root;
        std::vector<ImagePiece> pieces;
        if (!next.root.is<picojson::object>()) {
            next.root = picojson::value(picojson::object());
        } else if (current->hasImages) {
            pieces.reserve(current->images.size() + entries.size());
            for (const ImageSpan& span : current->images)
                pieces.push_back(ImagePiece{span.key, span.numbered, &current->text, span.offset, span.length});
        }
        next.root.get<picojson::object>()["images"] = picojson::value(picojson::array());
        next.hasImages = true;
        std::deque<std::string> fresh;
        const int first = entries.front().first;
        if (ImagePiece* image = findSpan(pieces, first)) {
            setPiece(*image, true, first, entries.front().second, fresh);
        } else {
            pieces.emplace_back();
            setPiece(pieces.back(), false, first, entries.front().second, fresh);
        }
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const ImagePiece& a, const ImagePiece& b) { return a.key < b.key; });
        for (size_t k = 1; k < entries.size(); ++k) {
            const int i = entries[k].first;
            if (ImagePiece* image = findSpan(pieces, i)) {
                setPiece(*image, true, i, entries[k].second, fresh);
                continue;
            }
            auto at = std::upper_bound(pieces.begin(), pieces.end(), double(i),
                                       [](double key, const ImagePiece& piece) { return key < piece.key; });
            at = pieces.insert(at, ImagePiece());
            setPiece(*at, false, i, entries[k].second, fresh);
        }
        assemble(next, pieces);
        const bool written = replaceFile(path.c_str(), next.text, false);
        CachedDocument& cache = cachedDocument();
        cache.valid = written;
        if (written) {
            cache.document.swap(next);
            cache.fileBytes.clear();
            cache.path = path;
            cache.valid = stampOf(path, &cache.stamp);
            cache.settled = false;
        }
        return written;
    } catch (...) {
        cachedDocument().valid = false;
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
