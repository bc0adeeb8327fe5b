// Temperature statistics of a folder, hotspot temperatures and the panel
// temperatures with their files.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "AppHooks.h"
#include "CacheFile.h"
#include "CacheParsers.h"
#include "ResultData.h"
#include "TempFrame.h"

namespace {

const int kHotspotReach = 3;  // the 7 x 7 pixels around a hotspot

// What one picture adds to the folder statistics. `readable` stays false when its frame could not
// be fetched, and the other fields then mean nothing.
struct FrameSummary {
    bool readable;
    float lowest;
    float highest;
    double mean;
    int width, height;
};

}  // namespace

// The highest value in the window around (x, y), cut to the frame: at the corner (0, 0) only
// columns and rows 0 to 3 are looked at, 16 pixels. A point just outside the frame still gets a
// value from the part of its window that lies inside; with no pixel in reach the result is 0.
float hottestPixelAround(const float* frame, int width, int height, int x, int y)
{
    bool found = false;
    float best = 0;
    if (x >= 0 && x < width && y >= 0 && y < height) {
        best = frame[x + static_cast<size_t>(width) * y];
        found = true;
    }
    for (int row = y - kHotspotReach; row <= y + kHotspotReach; ++row) {
        if (row < 0 || row >= height)
            continue;
        for (int column = x - kHotspotReach; column <= x + kHotspotReach; ++column) {
            if (column < 0 || column >= width)
                continue;
            const float v = frame[column + static_cast<size_t>(width) * row];
            // The first pixel is taken whatever its value when the centre lies outside the frame;
            // compared with the initial 0, a window of temperatures below zero would wrongly give
            // 0.
            if (!found || v > best)
                best = v;
            found = true;
        }
    }
    return best;
}

namespace {

// NaN is spelled out here because the text printf gives for it differs between C libraries, and
// the file must read the same everywhere.
void appendValue(std::string* text, const char* name, float value, const char* end)
{
    if (std::isnan(value))
        appendFormat(text, "%s:NaN%s", name, end);
    else
        appendFormat(text, "%s:%lf%s", name, static_cast<double>(value), end);
}

}  // namespace

// Works in two passes: the frames are read and summarised in parallel, then the summaries are
// merged serially in picture order, so that the shared members are written by one thread.
void ResultData::getTempRange()
{
    tempMax = tempMin = tempAverage = 0;
    const int count = static_cast<int>(pictures.size());
    if (count == 0)
        return;
    // Sized before the loop so that each iteration writes its own element only; no lock is needed,
    // and a skipped picture keeps its unreadable default.
    std::vector<FrameSummary> summaries(count, FrameSummary{false, 0, 0, 0, 0, 0});
#pragma omp parallel for
    for (int i = 0; i < count; ++i) {
        int width = 0, height = 0;
        float* frame = getTempData(i, &width, &height, nullptr);
        if (!frame)
            continue;
        const size_t n = static_cast<size_t>(width) * height;
        FrameSummary s{true, frame[0], frame[0], 0, width, height};
        // Summed in double, since a float total over a whole frame would lose the low digits of
        // the later pixels.
        double sum = 0;
        for (size_t k = 0; k < n; ++k) {
            s.lowest = std::min(s.lowest, frame[k]);
            s.highest = std::max(s.highest, frame[k]);
            sum += frame[k];
        }
        s.mean = sum / static_cast<double>(n);
        summaries[i] = s;
        delete[] frame;
    }
    bool first = true;
    double sumOfMeans = 0;
    unreadableFrames.clear();
    for (int i = 0; i < count; ++i) {
        const FrameSummary& s = summaries[i];
        if (!s.readable) {
            // Pictures are listed by number counted from 1: index 0 is noted as 1.
            unreadableFrames.push_back(i + 1);
            continue;
        }
        // The first readable picture sets the frame size for the folder; the conversions between
        // metres and pixels and the overview box use this width.
        if (first) {
            infraredWidth = s.width;
            infraredHeight = s.height;
        }
        tempMax = first ? s.highest : std::max(tempMax, s.highest);
        tempMin = first ? s.lowest : std::min(tempMin, s.lowest);
        first = false;
        sumOfMeans += s.mean;
    }
    tempAverage = static_cast<float>(sumOfMeans / count);
}

// Reads the whole frame for one hotspot; getHotspotTemperatures reads it once for all hotspots of
// a picture. The result is 0 for a number outside the lists and for an unreadable frame, so 0 is
// not proof of a measured value.
float ResultData::getHotspotTemperature(HotspotNumber n) const
{
    if (n.picture < 0 || n.picture >= static_cast<int>(hotspots.size()) || n.index < 0 ||
        n.index >= static_cast<int>(hotspots[n.picture].size()))
        return 0;
    int width = 0, height = 0;
    float* frame = getTempData(n.picture, &width, &height, nullptr);
    if (!frame)
        return 0;
    const Hotspot& h = hotspots[n.picture][n.index];
    const float value = hottestPixelAround(frame, width, height, h.x, h.y);
    delete[] frame;
    return value;
}

// One value per hotspot of picture i in list order, in an array the caller frees with delete[].
// Null means the picture has no hotspots or does not exist; an unreadable frame gives an array of
// zeros instead.
float* ResultData::getHotspotTemperatures(int i) const
{
    if (i < 0 || i >= static_cast<int>(hotspots.size()) || hotspots[i].empty())
        return nullptr;
    const HotspotList& list = hotspots[i];
    float* out = new float[list.size()]();
    int width = 0, height = 0;
    float* frame = getTempData(i, &width, &height, nullptr);
    if (frame) {
        for (size_t k = 0; k < list.size(); ++k)
            out[k] = hottestPixelAround(frame, width, height, list[k].x, list[k].y);
        delete[] frame;
    }
    return out;
}

// Sums up the per-picture panel values, where NaN stands for no value and is passed over. Averages
// of 20, NaN and 30 give 25, divided by the two that count; a figure for which no picture has a
// value stays NaN.
void ResultData::setTemp()
{
    panelTempMax = panelTempMin = panelTempAverage = NAN;
    double sum = 0;
    int counted = 0;
    for (size_t i = 0; i < panelMax.size(); ++i) {
        if (!std::isnan(panelMax[i]) && (std::isnan(panelTempMax) || panelMax[i] > panelTempMax))
            panelTempMax = panelMax[i];
        if (!std::isnan(panelMin[i]) && (std::isnan(panelTempMin) || panelMin[i] < panelTempMin))
            panelTempMin = panelMin[i];
        if (!std::isnan(panelAve[i])) {
            sum += panelAve[i];
            ++counted;
        }
    }
    if (counted > 0)
        panelTempAverage = static_cast<float>(sum / counted);
}

// Writes the threshold, then one line per picture with its index from 0, such as
// "id:0,max:31.500000,min:20.000000,ave:25.250000". The loop runs over panelMax, so the three
// arrays must have equal length.
bool ResultData::savePanelTemp(const wchar_t* path) const
{
    std::string text;
    appendFormat(&text, "threshold:%f\n", static_cast<double>(mainWindowOperations().getThresholdTemp()));
    for (size_t i = 0; i < panelMax.size(); ++i) {
        appendFormat(&text, "id:%d,", static_cast<int>(i));
        appendValue(&text, "max", panelMax[i], ",");
        appendValue(&text, "min", panelMin[i], ",");
        appendValue(&text, "ave", panelAve[i], "\n");
    }
    return saveCacheFile(panelTempFile, path, text);
}

// Resets the threshold to -1 and every picture's values to NaN before it looks at the file, so
// that a failed load leaves no values of an earlier one behind.
bool ResultData::loadTempdata(const wchar_t* path)
{
    mainWindowOperations().setThresholdTemp(-1);
    panelMax.assign(pictures.size(), NAN);
    panelMin.assign(pictures.size(), NAN);
    panelAve.assign(pictures.size(), NAN);
    if (!path || !*path)
        return false;
    std::vector<uint8_t> bytes;
    if (!panelTempFile.readBytes(path, &bytes))
        return false;
    // Parsed into a local object and swapped in only once the parse is accepted, which keeps a
    // refused file from leaving half its values in the members.
    PanelTempFile file;
    const bool taken = panelTempFile.parse(
        path, [&] { return parsePanelTempFile(bytes.data(), bytes.size(), pictures.size(), &file); });
    if (!taken)
        return false;
    if (file.hasThreshold)
        mainWindowOperations().setThresholdTemp(file.threshold);
    panelMax.swap(file.max);
    panelMin.swap(file.min);
    panelAve.swap(file.ave);
    return true;
}

bool ResultData::loadTempdata()
{
    // Copied because the path getters share one text buffer, which another getter call would
    // overwrite.
    const std::wstring path = getTempDataFileName();
    return loadTempdata(path.c_str());
}

// Four lines: the picture count, the unique hotspot count, the panel average and that average plus
// the threshold (25 and 10 give 35). The average is the one setTemp left, so setTemp has to run
// first.
bool ResultData::saveAddData(const wchar_t* path) const
{
    if (!path || !*path)
        return false;
    const double threshold = mainWindowOperations().getThresholdTemp();
    std::string text;
    appendFormat(&text, "%d\n%d\n%f\n%f\n", static_cast<int>(pictures.size()),
                 static_cast<int>(uniqueHotspotNumbers.size()), static_cast<double>(panelTempAverage),
                 panelTempAverage + threshold);
    return replaceFile(path, text, true);
}

float ResultData::getHotspotTemp(int k) const
{
    if (k < 0 || k >= static_cast<int>(uniqueHotspotTemperatures.size()))
        return 0;
    return uniqueHotspotTemperatures[k];
}

// Goes from unique hotspot k to its picture and returns that picture's panel average, so hotspots
// of one picture share a value. NaN, not 0, marks a missing one.
float ResultData::getPanelAveTemp(int k) const
{
    if (k < 0 || k >= static_cast<int>(uniqueHotspotNumbers.size()))
        return NAN;
    const int picture = uniqueHotspotNumbers[k].picture;
    if (picture < 0 || picture >= static_cast<int>(panelAve.size()))
        return NAN;
    return panelAve[picture];
}
