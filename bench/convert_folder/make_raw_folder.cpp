// make_raw_folder DEST COUNT [WIDTH HEIGHT]: writes a folder as the drone
// leaves it (COUNT radiometric TIFF frames of WIDTH x HEIGHT, default
// 640 x 512, with visible JPEGs and sensor logs) for convert_folder.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cstdlib>

#include "GdiplusSession.h"
#include "RawFolder.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3 && argc != 5) {
        fwprintf(stderr, L"usage: make_raw_folder DEST COUNT [WIDTH HEIGHT]\n");
        return 2;
    }
    RawFolderSpec spec;
    spec.count = static_cast<int>(wcstol(argv[2], nullptr, 10));
    spec.width = static_cast<uint16_t>(argc == 5 ? wcstol(argv[3], nullptr, 10) : 640);
    spec.height = static_cast<uint16_t>(argc == 5 ? wcstol(argv[4], nullptr, 10) : 512);
    spec.visibleWidth = 640;
    spec.visibleHeight = 480;
    if (spec.count <= 0 || spec.width == 0 || spec.height == 0) {
        fwprintf(stderr, L"make_raw_folder: COUNT, WIDTH and HEIGHT must be positive\n");
        return 2;
    }
    CreateDirectoryW(argv[1], nullptr);
    GdiplusSession gdiplus;
    if (!writeRawFolder(argv[1], spec)) {
        fwprintf(stderr, L"make_raw_folder: could not write %ls\n", argv[1]);
        return 1;
    }
    printf("make_raw_folder: %d frames of %dx%d\n", spec.count, spec.width, spec.height);
    return 0;
}
