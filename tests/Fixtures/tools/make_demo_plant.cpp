// make_demo_plant [FOLDER]: writes a demo plant as the drone leaves it (60
// radiometric frames over rows of panel tables with planted hotspots, their
// visible pictures and the plant's ground truth) into FOLDER, by default
// "demo-plant" in the user's documents folder, unless it is there already.
// Prints the folder's path.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "GdiplusSession.h"
#include "Plant.h"

namespace {

const wchar_t kDemoName[] = L"demo-plant";
// Written last, so that a folder with it holds a whole plant.
const wchar_t kTruthName[] = L"PlantTruth.txt";

bool documentsFolder(std::wstring* folder)
{
    PWSTR path = nullptr;
    bool found = SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path));
    if (found)
        *folder = path;
    CoTaskMemFree(path);
    return found;
}

bool exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Five flight lines of twelve shots over the tables, a few more hotspots on
// the cells than the generator's default.
PlantSpec demoSpec()
{
    PlantSpec spec;
    spec.lines = 5;
    spec.shotsPerLine = 12;
    spec.panelHotspotChance = 0.03;
    spec.seed = 7;
    return spec;
}

void printPath(const std::wstring& folder)
{
    // The path may hold characters of any language: print it as UTF-8.
    int size = WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, &text[0], size, nullptr, nullptr);
    std::printf("%s\n", text.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 2) {
        std::fwprintf(stderr, L"usage: make_demo_plant [FOLDER]\n");
        return 2;
    }
    std::wstring folder;
    if (argc == 2) {
        folder = argv[1];
    } else {
        if (!documentsFolder(&folder)) {
            std::fwprintf(stderr, L"make_demo_plant: no documents folder\n");
            return 1;
        }
        folder += L"\\";
        folder += kDemoName;
    }
    if (!exists(folder + L"\\" + kTruthName)) {
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            std::fwprintf(stderr, L"make_demo_plant: cannot create the folder\n");
            return 1;
        }
        GdiplusSession gdiplus;
        PlantTruth plant = makePlant(demoSpec());
        if (!writeRawPlantFolder(folder, plant)) {
            std::fwprintf(stderr, L"make_demo_plant: could not write every file\n");
            return 1;
        }
    }
    printPath(folder);
    return 0;
}
