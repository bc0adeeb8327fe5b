// "ResultData.json" as it lies in its file: the root without the elements of
// its "images" array, and where each of those lies among the file's bytes.
// Includes no Windows header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include <picojson.h>

// One element of the root's "images" array as it lies in the file: its
// place in the sort order (imageKey), whether it has a numeric "id", its
// bytes, and whether they are its compact serialisation (what a rewrite
// writes; another tool's spacing is not).
struct ImageSpan {
    double key;
    bool numbered;
    uint64_t offset;
    size_t length;
    bool compact;
};

// "ResultData.json" without its bytes: the root (its "images", when an
// array, left empty), where the elements of that array lie in the file, and
// the file's size and digest. The document's bytes are read where an entry
// is read and copied piece by piece where the file is rewritten: held in
// memory, a document of megabytes and the copy each rewrite made of it
// grew the process with the pictures (16 MB each at 2,000 pictures).
struct FileDocument {
    picojson::value root;
    bool hasImages = false;  // the root is an object whose "images" is an array
    std::vector<ImageSpan> images;
    uint64_t size = 0;
    uint64_t digest = 0;
};

// 64-bit FNV-1a of a file's bytes: kDigestStart, continued chunk by chunk
// with digestOf.
const uint64_t kDigestStart = 14695981039346656037ull;
uint64_t digestOf(const char* bytes, size_t count, uint64_t digest);

// Key of an image object in the sort order of the file: its "id", or the
// largest double for an entry without a numeric one.
double imageKey(const picojson::value& v);

// Whether an image object has a numeric "id".
bool isNumbered(const picojson::value& v);

// Parses [begin, end), the whole file, with the checks of parseJsonText
// (JsonText.h) into `out`; offsets count from `begin`. False, with `out`
// untouched, when the text is no document.
bool parseDocument(const char* begin, const char* end, FileDocument& out);
