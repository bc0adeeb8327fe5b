// Opening a data folder: the job that builds (and, when needed, converts)
// the folder's data and replaces the open folder, its outcomes, and the
// colour-scale line of "TempRange.txt".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MainWindow;

struct PositionErrorEntry {
    int pictureNumber;  // 1-based
    int errorCode;      // 1 to 7
};

// The pictures whose positions fail in the same way, in the order the job
// listed them.
struct PositionErrorGroup {
    int errorCode;
    std::vector<int> pictureNumbers;
};
// The entries grouped by error code, the groups in the order of their first
// pictures: one box for each.
std::vector<PositionErrorGroup> groupPositionErrors(const PositionErrorEntry* entries, int count);

struct FolderOpenRequest {
    MainWindow* window;
    const wchar_t* folderPath;
    PositionErrorEntry* positionErrors;  // malloc'ed, grown by one; null when empty
    int positionErrorCount;
    int resultCode;
    // The job converted the folder (its data were made by this opening).
    bool converted = false;
    // The file a failed conversion could not read or write; empty otherwise.
    std::wstring failedFile;
};

// Outcomes of the folder-opening job beyond the conversion's 0 to 8.
enum FolderOpenResult {
    FolderOpened = 0,
    InvalidPositions = 101,
    NoSensorData = 102,
    FolderOpenStopped = -1,
    // The job never ran (its run could not start): the open folder is untouched.
    FolderOpenNotRun = -2,
    // The open folder could not be saved and the operator chose to keep it.
    FolderKept = -3,
};

// The question after the open folder could not be saved as another folder
// opens (string table).
const int kOpenWithoutSavingQuestion = 181;

// A request as the folder button hands it to the job, whose every ending
// sets the code; until then it says the job did not run, so an opening whose
// job could not start is a failure, not an opened folder.
FolderOpenRequest folderOpenRequest(MainWindow* window, const wchar_t* folderPath);

// The longest folder path that can be opened, in characters.
const int kFolderPathLimit = 120;

// String-table text that tells the operator, after an opening, that
// "Tavrelo_Hotspot.txt" was not read whole (caption 152).
const int kHotspotFileDamagedText = 184;

// The message box (text and caption string ids) of a job outcome other than
// 0 and 101; 147 / 136 for any code outside the table.
struct FolderOpenMessage {
    int textId;
    int captionId;
};
FolderOpenMessage folderOpenMessage(int resultCode);

// String-table text of a conversion whose temperature frame file cannot be
// written (caption 155).
const int kFrameFileFailedText = 185;

// The text of the box for outcome `resultCode`: its string-table text, and
// on a line of its own the file the conversion failed on, when there is one.
std::wstring folderOpenMessageText(int resultCode, const std::wstring& failedFile);

// One line of "TempRange.txt" read against the data's range: the colour
// scale's ends and the infrared display type (0 grey, 1 colour), and whether
// the file was read whole (its one line as the program writes it, with or
// without the type).
struct TempRange {
    double min;
    double max;
    int type;
    bool whole;
};
// A line without both numbers, with one outside the temperatures the cache
// files bound (CacheLimits) or with the lower end above the upper, is
// damaged and gives the data's range in grey; otherwise the type is grey
// unless one was read, and any type but 0 and -1 is colour. Only the first
// line of the bytes is read.
TempRange parseTempRange(const uint8_t* data, size_t size, double dataMin, double dataMax);
TempRange parseTempRange(const char* line, double dataMin, double dataMax);
std::string formatTempRange(double min, double max, int type);
