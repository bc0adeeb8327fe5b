// A scratch folder under the system's temporary folder, removed with its
// contents when the object goes.
#pragma once
#include <string>

class TempDir {
public:
    explicit TempDir(const wchar_t* tag = L"t");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::wstring& path() const { return path_; }
    std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// Whole-file helpers for tests.
bool writeFileBytes(const std::wstring& path, const std::string& bytes);
std::string readFileBytes(const std::wstring& path);
void removeTree(const std::wstring& path);
// Sets the file's length to `length` bytes (it must exist): a longer file
// gets the new bytes as zeros that take no disk (a sparse file, as the
// file systems the tests run on make them). False when a step fails.
bool setFileLength(const std::wstring& path, unsigned long long length);
// The file's length in bytes; 0 when it cannot be read.
unsigned long long fileLength(const std::wstring& path);
