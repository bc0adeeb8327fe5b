#include "FileBytes.h"

#include <cstdio>
#include <cstdlib>
#include <io.h>
#include <new>

uint8_t* loadFileBytes(const wchar_t* path, size_t* size)
{
    *size = 0;
    FILE* file = path ? _wfopen(path, L"rb") : nullptr;
    if (!file)
        return nullptr;
    // One read of the whole file: the stream's own buffer would only add a copy.
    setvbuf(file, nullptr, _IONBF, 0);
    const long long length = _filelengthi64(_fileno(file));
    if (length < 0 || static_cast<unsigned long long>(length) > SIZE_MAX - 1) {
        fclose(file);
        return nullptr;
    }
    // One spare byte so that an empty file still gets a buffer of its own.
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!buffer) {
        fclose(file);
        return nullptr;
    }
    const size_t n = fread(buffer, 1, static_cast<size_t>(length), file);
    fclose(file);
    if (n != static_cast<size_t>(length)) {
        std::free(buffer);
        return nullptr;
    }
    *size = n;
    return buffer;
}

namespace {

// The file's first `count` bytes, or all of them when `whole`, into `bytes`.
bool loadStart(const wchar_t* path, bool whole, uint64_t count, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    FILE* file = path ? _wfopen(path, L"rb") : nullptr;
    if (!file)
        return false;
    setvbuf(file, nullptr, _IONBF, 0);
    const long long length = _filelengthi64(_fileno(file));
    if (whole && length >= 0)
        count = static_cast<unsigned long long>(length);
    bool ok = length >= 0 && count <= static_cast<unsigned long long>(length) && count <= bytes.max_size();
    if (ok) {
        try {
            bytes.resize(static_cast<size_t>(count));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    ok = ok && fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    fclose(file);
    if (!ok)
        bytes.clear();
    return ok;
}

}  // namespace

bool loadFileBytes(const wchar_t* path, std::vector<uint8_t>& bytes)
{
    return loadStart(path, true, 0, bytes);
}

bool loadFileHead(const wchar_t* path, uint64_t count, std::vector<uint8_t>& bytes)
{
    return loadStart(path, false, count, bytes);
}
