#include "TiffConverter.h"

#include <windows.h>
#include <dirent.h>
#include <sys/timeb.h>
#include <omp.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "FileUtil.h"
#include "GPSPictureInfo.h"
#include "Graphics.h"
#include "TextConvert.h"

namespace {

const int kMaxFrames = 99999;
const int kPlaceholderWidth = 1600;
const int kPlaceholderHeight = 1200;
// Raw samples are in units of 0.04 K; frame files hold hundredths of a degree C.
const int kRawScale = 4;
const int kKelvinOffset = 27315;
// Where the diagnostic line says it comes from (kept stable for log readers).
const char kDiagnosticFile[] = "TiffConverter";
const char kDiagnosticExtension[] = ".cpp";
const char kDiagnosticFunction[] = "createInfraredData";
const int kDiagnosticLine = 64;

std::wstring lowered(const std::wstring& text)
{
    std::wstring out = text;
    for (wchar_t& c : out)
        c = towlower(c);
    return out;
}

// The extension of a directory entry: after its last "." when that is not
// the first character; empty otherwise.
std::wstring extensionOf(const wchar_t* name)
{
    const wchar_t* dot = wcsrchr(name, L'.');
    if (!dot || dot == name)
        return std::wstring();
    return lowered(dot + 1);
}

void raiseProgress(int* progress, int value)
{
    if (!progress)
        return;
    int current = __atomic_load_n(progress, __ATOMIC_RELAXED);
    while (current < value &&
           !__atomic_compare_exchange_n(progress, &current, value, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
    }
}

void reportUnreadableFrame(const wchar_t* path)
{
    __timeb64 now{};
    _ftime64_s(&now);
    tm utc{};
    _gmtime64_s(&utc, &now.time);
    char stamp[32];
    strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    char* narrowPath = toUTF8String(path);
    // One write per line, so that lines of frames failing together stay whole.
    char line[1400];
    snprintf(line, sizeof line, "%s.%03dZ %s%s:%s:%d readTiffFile: %s\n", stamp, static_cast<int>(now.millitm),
             kDiagnosticFile, kDiagnosticExtension, kDiagnosticFunction, kDiagnosticLine,
             narrowPath ? narrowPath : "");
    delete[] narrowPath;
    fputs(line, stderr);
    fflush(stderr);
}

bool writeResultFile(const std::wstring& path, const std::vector<TiffInfo>& records, std::atomic<int>& done,
                     int steps, int* progress)
{
    FILE* file = _wfopen(path.c_str(), L"w+");
    if (!file)
        return false;
    const tm& first = records[0].takenTime;
    fprintf(file, "%04d/%02d/%02d %02d:%02d:%02d\n", first.tm_year + 1900, first.tm_mon + 1, first.tm_mday,
            first.tm_hour, first.tm_min, first.tm_sec);
    bool ok = true;
    char line[1024];
    for (const TiffInfo& r : records) {
        GPSPictureInfo record{};
        record.latitude = r.latitude;
        record.longitude = r.longitude;
        record.height = r.altitude;
        record.time = r.takenTime;
        record.microseconds = r.microseconds;
        record.gpsFixOk = 1;
        ok = ok && formatResultLine(record, line, sizeof line) && fputs(line, file) >= 0;
        raiseProgress(progress, 100 * ++done / steps);
    }
    ok = ok && !ferror(file);
    ok = fclose(file) == 0 && ok;
    // A result file cut short would be the one every later opening reads
    // (the oldest by name), and one without a whole line never opens.
    if (!ok)
        _wremove(path.c_str());
    return ok;
}

}  // namespace

int TiffConverter::checkCounts(size_t tiffCount, size_t jpegCount)
{
    if (tiffCount == 0)
        return NoInfraredData;
    if (tiffCount > static_cast<size_t>(kMaxFrames))
        return TooManyFiles;
    if (jpegCount != 0 && jpegCount != tiffCount)
        return UnpairedPictures;
    return ConvertOk;
}

bool TiffConverter::isNumberedOutput(const wchar_t* name)
{
    static const wchar_t* const kKinds[] = {L"vb", L"ir", L"pn"};
    const std::wstring n = lowered(name);
    if (n.size() != 12 || n[0] != L't' || n.compare(8, 4, L".jpg") != 0)
        return false;
    for (int k = 1; k <= 5; ++k)
        if (n[k] < L'0' || n[k] > L'9')
            return false;
    for (const wchar_t* kind : kKinds)
        if (n.compare(6, 2, kind) == 0)
            return true;
    return false;
}

bool TiffConverter::exportInfraredData(const wchar_t* path, TiffInfo* info)
{
    const long long count = static_cast<long long>(info->width) * info->height;
    if (!info->strip || !info->fileBuffer || info->strip < info->fileBuffer || count <= 0)
        return false;
    // The samples become frame values in place: the bytes serve nothing else
    // afterwards, and a second frame-sized buffer would cost as much again.
    uint8_t* values = info->fileBuffer + (info->strip - info->fileBuffer);
#pragma omp parallel for
    for (long long k = 0; k < count; ++k) {
        const unsigned raw = values[2 * k] | (values[2 * k + 1] << 8);
        const unsigned value = (raw * kRawScale - kKelvinOffset) & 0xFFFF;
        values[2 * k] = static_cast<uint8_t>(value);
        values[2 * k + 1] = static_cast<uint8_t>(value >> 8);
    }
    FILE* file = _wfopen(path, L"w+b");
    if (!file)
        return false;
    setvbuf(file, nullptr, _IONBF, 0);
    const int32_t size[2] = {info->width, info->height};
    bool ok = fwrite(&size[0], 4, 1, file) == 1 && fwrite(&size[1], 4, 1, file) == 1 &&
              fwrite(values, 2, static_cast<size_t>(count), file) == static_cast<size_t>(count);
    return fclose(file) == 0 && ok;
}

int TiffConverter::createInfraredData(const wchar_t* folder, const wchar_t* tiffName, int number,
                                      const wchar_t* jpegName, const cv::Mat& placeholder, TiffInfo* record,
                                      std::vector<uint8_t>& buffer, std::wstring* failedFile)
{
    const std::wstring base(folder);
    const std::wstring tiffPath = base + L"\\" + tiffName;
    // What readTiffFile does, into the worker's own buffer: a fresh
    // frame-sized allocation per file costs a quarter of the conversion.
    if (!loadFileBytes(tiffPath.c_str(), buffer) || !parseTiffBytes(buffer.data(), buffer.size(), record)) {
        reportUnreadableFrame(tiffPath.c_str());
        *failedFile = tiffPath;
        return InfraredDataError;
    }
    record->fileBuffer = buffer.data();
    wchar_t name[32];
    swprintf(name, 32, L"T%05dIR.dat", number);
    const std::wstring framePath = base + L"\\" + name;
    const bool exported = exportInfraredData(framePath.c_str(), record);
    // Only the position, altitude and time stay for the result file; the
    // bytes stay with the worker.
    TiffInfo kept{};
    kept.latitude = record->latitude;
    kept.longitude = record->longitude;
    kept.altitude = record->altitude;
    kept.takenTime = record->takenTime;
    kept.microseconds = record->microseconds;
    *record = kept;
    if (!exported) {
        *failedFile = framePath;
        return FrameFileFailed;
    }

    swprintf(name, 32, L"T%05dVB.jpg", number);
    const std::wstring visiblePath = base + L"\\" + name;
    cv::Mat picture = placeholder;
    const bool written = jpegName ? CopyFileW((base + L"\\" + jpegName).c_str(), visiblePath.c_str(), FALSE) != FALSE
                                  : Graphics::saveCVImage(visiblePath.c_str(), picture);
    if (written)
        return ConvertOk;
    *failedFile = visiblePath;
    return VisibleCopyFailed;
}

int TiffConverter::convert(const wchar_t* folder, int* progress, std::wstring* failedFile)
{
    const __time64_t started = _time64(nullptr);
    tm local{};
    _localtime64_s(&local, &started);
    _WDIR* listing = folder ? _wopendir(folder) : nullptr;
    if (!listing)
        return FolderNotOpened;
    std::vector<std::wstring> tiffs, jpegs;
    while (_wdirent* entry = _wreaddir(listing)) {
        const std::wstring ext = extensionOf(entry->d_name);
        if (ext == L"tiff" || ext == L"tif")
            tiffs.push_back(entry->d_name);
        else if (ext == L"jpg" && !isNumberedOutput(entry->d_name))
            jpegs.push_back(entry->d_name);
    }
    _wclosedir(listing);
    // FAT and exFAT cards list in creation order; number and pair by name.
    sortFileNames(tiffs);
    sortFileNames(jpegs);

    const int counts = checkCounts(tiffs.size(), jpegs.size());
    if (counts == NoInfraredData || counts == TooManyFiles)
        return counts;
    const int n = static_cast<int>(tiffs.size());
    const int steps = 2 * n + 2;
    std::atomic<int> done{1};
    raiseProgress(progress, 100 * done / steps);
    std::vector<TiffInfo> records(n, TiffInfo{});
    if (counts != ConvertOk)
        return counts;

    // Black, so that the placeholder and the direction found in it are the
    // same on every run.
    const cv::Mat placeholder = cv::Mat::zeros(kPlaceholderHeight, kPlaceholderWidth, CV_8UC1);
    std::atomic<bool> failed{false};
    // Each frame's outcome and failed file: the lowest failed frame is told,
    // whichever thread met its failure first.
    std::vector<int> frameCodes(n, ConvertOk);
    std::vector<std::wstring> failedFiles(n);
    std::vector<std::vector<uint8_t>> buffers(omp_get_max_threads());
#pragma omp parallel for
    for (int k = 0; k < n; ++k) {
        if (failed.load())
            continue;
        try {
            frameCodes[k] = createInfraredData(folder, tiffs[k].c_str(), k + 1,
                                               jpegs.empty() ? nullptr : jpegs[k].c_str(), placeholder, &records[k],
                                               buffers[omp_get_thread_num()], &failedFiles[k]);
        } catch (...) {
            frameCodes[k] = InfraredDataError;
        }
        if (frameCodes[k] != ConvertOk) {
            failed.store(true);
            continue;
        }
        raiseProgress(progress, 100 * ++done / steps);
    }
    for (int k = 0; k < n; ++k)
        if (frameCodes[k] != ConvertOk) {
            if (failedFile)
                *failedFile = !failedFiles[k].empty() ? failedFiles[k] : std::wstring(folder) + L"\\" + tiffs[k];
            return frameCodes[k];
        }

    wchar_t name[64];
    swprintf(name, 64, L"Tavrelo_Result%04d%02d%02d%02d%02d%02d.txt", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    const std::wstring resultPath = std::wstring(folder) + L"\\" + name;
    if (!writeResultFile(resultPath, records, done, steps, progress)) {
        if (failedFile)
            *failedFile = resultPath;
        return ResultFileFailed;
    }
    return ConvertOk;
}
