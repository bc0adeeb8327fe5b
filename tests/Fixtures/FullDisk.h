// A small disk of its own for tests of writes that run out of space: a tmpfs
// mounted on a new folder by the host's shell, which Wine starts for a Unix
// program. Only where the machine lets the test mount one (as root here;
// maybe not elsewhere): mounted() says so, and a test without it takes
// another way to a failing write.
#pragma once
#include <string>

#include "TempDir.h"

class FullDisk {
public:
    // A disk of `bytes` bytes (whole pages of 4096).
    explicit FullDisk(unsigned bytes);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::wstring& path() const { return folder.path(); }
    std::wstring file(const std::wstring& name) const { return folder.file(name); }

    // Takes every free byte with a filler file, so that the next write of
    // data fails (a new empty file can still be created); false when the
    // disk is not mounted.
    bool fill();
    // Gives `bytes` of the filler's bytes back (whole pages of 4096); false
    // when the filler is not that long.
    bool giveBack(unsigned bytes);
    // Gives the filler's bytes back.
    void release();

private:
    TempDir folder{L"disk"};
    std::string unixPath;
    bool mounted_ = false;
};
