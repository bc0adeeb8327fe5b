// Conversion of a folder as the drone leaves it (radiometric TIFF frames,
// optionally visible JPEG pictures) into the converted layout: numbered
// temperature frames, numbered visible pictures and one result file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "TiffInfo.h"

enum ConvertResult {
    ConvertOk = 0,
    FolderNotOpened = 1,
    NoInfraredData = 2,
    TooManyFiles = 3,
    UnpairedPictures = 4,
    InfraredDataError = 5,  // a TIFF frame cannot be read
    VisibleCopyFailed = 6,  // a visible copy or placeholder cannot be written
    ResultFileFailed = 7,
    FrameFileFailed = 8,    // a temperature frame file cannot be written
};

class TiffConverter {
public:
    // Converts `folder` (no trailing backslash); returns a ConvertResult.
    // `progress` (may be null) receives the percentage while it runs; it is
    // written atomically and never decreases. Frames run on OpenMP threads.
    // When it fails on a file, `failedFile` (may be null) receives that
    // file's path: the TIFF frame that cannot be read, or the frame file,
    // visible picture or result file that cannot be written (of the lowest
    // frame number among the frames that failed).
    static int convert(const wchar_t* folder, int* progress, std::wstring* failedFile = nullptr);

    // Writes the temperature frame file of `info` (whose fileBuffer holds
    // its bytes) at `path`: int32 width, int32 height, then per raw sample r the 16-bit
    // value r * 4 - 27315. The samples are converted in place inside the
    // record's file buffer. False when the file is not written whole.
    static bool exportInfraredData(const wchar_t* path, TiffInfo* info);

    // The result for a listing of `tiffCount` TIFF and `jpegCount` JPEG
    // files: NoInfraredData, TooManyFiles (from 100000 frames on),
    // UnpairedPictures (JPEGs present but not one per frame) or ConvertOk.
    static int checkCounts(size_t tiffCount, size_t jpegCount);

    // Whether a file name is one the system itself writes into a converted
    // folder ("T%05dVB.jpg", "T%05dIR.jpg", "T%05dPN.jpg", any case).
    static bool isNumberedOutput(const wchar_t* name);

private:
    // One frame's work: frame number `number` (1-based) from the TIFF file
    // `tiffName`, with the visible JPEG `jpegName` or, when it is null, the
    // placeholder. Leaves the position and time in `record`; `buffer` is the
    // calling worker's, reused from frame to frame. On a failure `failedFile`
    // receives the path of the file that could not be read or written.
    static int createInfraredData(const wchar_t* folder, const wchar_t* tiffName, int number,
                                  const wchar_t* jpegName, const cv::Mat& placeholder, TiffInfo* record,
                                  std::vector<uint8_t>& buffer, std::wstring* failedFile);
};
