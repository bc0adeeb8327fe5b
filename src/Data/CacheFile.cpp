#include "CacheFile.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "FileBytes.h"

namespace {

bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Names a file's backups may take, in order: "<name>.bak", "<name>.1.bak",
// "<name>.2.bak", ...; past the last a damaged file is not overwritten.
const int kBackupNames = 100;

std::wstring backupPath(const wchar_t* path, int k)
{
    return std::wstring(path) + (k == 0 ? L"" : L"." + std::to_wstring(k)) + L".bak";
}

// The size of the file at `path`; false for a folder or no file.
bool fileSize(const std::wstring& path, uint64_t* size)
{
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    *size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
}

bool sameBytes(const std::wstring& a, const std::wstring& b)
{
    uint64_t sizeA = 0, sizeB = 0;
    if (!fileSize(a, &sizeA) || !fileSize(b, &sizeB) || sizeA != sizeB)
        return false;
    std::vector<uint8_t> bytesA, bytesB;
    return readTextFileBytes(a.c_str(), &bytesA) == FileBytes::Read
           && readTextFileBytes(b.c_str(), &bytesB) == FileBytes::Read && bytesA == bytesB;
}

// Copies the file at `path` to the free name `backup` through a temporary
// file that takes the name only once it is as long as the original: a copy
// cut short (a full disk leaves an empty one) never stands as the backup,
// and a name taken meanwhile is not replaced.
bool copyAsBackup(const std::wstring& path, const std::wstring& backup)
{
    const std::wstring temporary = backup + L".tmp";
    uint64_t size = 0, copied = 0;
    const bool ok = fileSize(path, &size) && CopyFileW(path.c_str(), temporary.c_str(), FALSE)
                    && fileSize(temporary, &copied) && copied == size
                    && MoveFileExW(temporary.c_str(), backup.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!ok)
        DeleteFileW(temporary.c_str());
    return ok;
}

// Keeps the file at `path` under the first free backup name; every taken
// name (an earlier backup, a folder, anything) stays as it is. A file that
// the newest backup already holds byte for byte (a save that failed after
// its backup) is kept already. False when no whole copy could be made.
bool keepBackup(const wchar_t* path)
{
    std::wstring newest;
    for (int k = 0; k < kBackupNames; ++k) {
        const std::wstring name = backupPath(path, k);
        if (!exists(name))
            return (!newest.empty() && sameBytes(path, newest)) || copyAsBackup(path, name);
        newest = name;
    }
    return false;
}

// The bytes that replaceFile in text mode puts on disk for `text`: each
// "\n" becomes CR LF and everything else passes through.
std::string textModeBytes(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

// Whether the file at `path` already holds exactly what writing `text` would
// leave there. A file that cannot be read (held without sharing, a folder,
// beyond the size bound) counts as different, so it is written as before.
bool holdsText(const wchar_t* path, const std::string& text)
{
    const std::string expected = textModeBytes(text);
    // A file of another length differs without reading it.
    uint64_t size = 0;
    if (!fileSize(path, &size) || size != expected.size())
        return false;
    std::vector<uint8_t> bytes;
    return readTextFileBytes(path, &bytes) == FileBytes::Read && bytes.size() == expected.size()
           && (bytes.empty() || std::memcmp(bytes.data(), expected.data(), bytes.size()) == 0);
}

}  // namespace

bool CacheFileState::readBytes(const wchar_t* path, std::vector<uint8_t>* bytes)
{
    const FileBytes read = readTextFileBytes(path, bytes);
    if (read != FileBytes::Read)
        setRead(path, read == FileBytes::Missing ? CacheRead::Missing : CacheRead::Damaged);
    return read == FileBytes::Read;
}

void CacheFileState::setRead(const wchar_t* path, CacheRead outcome)
{
    file = path ? path : L"";
    state = outcome;
    dirty.store(false);
}

bool CacheFileState::describes(const wchar_t* path) const
{
    // File names of a data folder are compared without case, as its file
    // system does.
    return file.empty() || CompareStringOrdinal(file.c_str(), -1, path, -1, TRUE) == CSTR_EQUAL;
}

bool CacheFileState::mayWrite(const wchar_t* path) const
{
    if (!describes(path) || readWhole() || !exists(path))
        return true;
    return changed();
}

bool CacheFileState::needsBackup(const wchar_t* path) const
{
    return describes(path) && !readWhole() && changed() && exists(path);
}

void CacheFileState::setWritten(const wchar_t* path)
{
    file = path;
    state = CacheRead::Whole;
    dirty.store(false);
}

FileBytes readTextFileBytes(const wchar_t* path, std::vector<uint8_t>* bytes)
{
    bytes->clear();
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!path || !*path || !GetFileAttributesExW(path, GetFileExInfoStandard, &info)) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || !path || !*path
                   ? FileBytes::Missing
                   : FileBytes::Unreadable;
    }
    const uint64_t size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || size > kMaxTextFileBytes)
        return FileBytes::Unreadable;
    return loadFileBytes(path, *bytes) ? FileBytes::Read : FileBytes::Unreadable;
}

bool saveCacheFile(CacheFileState& state, const wchar_t* path, const std::string& text)
{
    if (!path || !*path)
        return false;
    if (!state.mayWrite(path))
        return true;
    // A file that already holds the data is left alone: a close then neither
    // fails on a file another program holds nor rewrites what did not change.
    if (holdsText(path, text)) {
        state.setWritten(path);
        return true;
    }
    if (state.needsBackup(path) && !keepBackup(path))
        return false;
    if (!replaceFile(path, text, true))
        return false;
    state.setWritten(path);
    return true;
}

namespace {

std::wstring besidePath(const wchar_t* path)
{
    return std::wstring(path) + L".tmp";
}

}  // namespace

bool replaceFile(const wchar_t* path, const std::string& bytes, bool textMode)
{
    return writeBeside(path, bytes, textMode) && putInPlace(path);
}

bool writeBeside(const wchar_t* path, const std::string& bytes, bool textMode)
{
    if (!path || !*path)
        return false;
    const std::wstring temporary = besidePath(path);
    FILE* file = _wfopen(temporary.c_str(), textMode ? L"w" : L"wb");
    if (!file)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok &= fflush(file) == 0;
    ok &= fclose(file) == 0;
    if (!ok)
        DeleteFileW(temporary.c_str());
    return ok;
}

bool putInPlace(const wchar_t* path)
{
    if (!path || !*path)
        return false;
    const std::wstring temporary = besidePath(path);
    if (MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temporary.c_str());
    return false;
}

void dropBeside(const wchar_t* path)
{
    if (path && *path)
        DeleteFileW(besidePath(path).c_str());
}

void appendFormat(std::string* text, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0)
        return;
    if (static_cast<size_t>(n) < sizeof line) {
        text->append(line, static_cast<size_t>(n));
        return;
    }
    std::string longer(static_cast<size_t>(n) + 1, '\0');
    va_start(args, format);
    vsnprintf(&longer[0], longer.size(), format, args);
    va_end(args);
    text->append(longer.data(), static_cast<size_t>(n));
}
