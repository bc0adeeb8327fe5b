// Hotspot detection in one temperature frame: the panel mask, the panel
// temperatures and the scan for small, isolated hot points on the panels.
#include <windows.h>
#include <gdiplus.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "Graphics.h"
#include "PanelDetector.h"
#include "ResultData.h"
#include "ResultJson.h"
#include "TemperaturePicture.h"

namespace {

// Rings at these Chebyshev distances around a candidate may hold at most
// kMaxHotRingPixels pixels above the limit: a hotspot is small.
const int kInnerRing = 9;
const int kOuterRing = 10;
const int kMaxHotRingPixels = 4;
// Accepted points lie at least 32 pixels apart (squared distance 1024).
const int kMinSquaredSpacing = 1024;
// Half side of the block around a candidate that must lie on the panels.
const int kPanelMargin = 2;
const float kAbsoluteLimitOffset = 20.0f;

struct Frame {
    const float* t;
    int w, h;
    float at(int x, int y) const { return t[x + static_cast<size_t>(w) * y]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// Hot test in the precision of the mask source: double against the panel
// mean plus threshold, single against the absolute limit.
struct Limit {
    bool polygons;
    double relative;
    float absolute;
    bool exceeded(float t) const { return polygons ? double(t) > relative : t > absolute; }
};

int hotRingPixels(const Frame& f, const Limit& limit, int cx, int cy)
{
    int hot = 0;
    for (int r : {kOuterRing, kInnerRing}) {
        for (int dy = -r; dy <= r; ++dy) {
            const int step = (dy == -r || dy == r) ? 1 : 2 * r;
            for (int dx = -r; dx <= r; dx += step) {
                const int x = cx + dx, y = cy + dy;
                if (f.inside(x, y) && limit.exceeded(f.at(x, y)))
                    ++hot;
            }
        }
    }
    return hot;
}

bool blockOnPanels(const cv::Mat& mask, int cx, int cy)
{
    for (int y = cy - kPanelMargin; y <= cy + kPanelMargin; ++y)
        for (int x = cx - kPanelMargin; x <= cx + kPanelMargin; ++x)
            if (x >= 0 && y >= 0 && x < mask.cols && y < mask.rows && mask.at<uchar>(y, x) == 0)
                return false;
    return true;
}

std::vector<POINT> scanForHotspots(const Frame& f, const cv::Mat& mask, const Limit& limit)
{
    std::vector<POINT> found;
    for (int y = 0; y < f.h; ++y) {
        const uchar* maskRow = mask.ptr<uchar>(y);
        for (int x = 0; x < f.w; ++x) {
            if (!limit.exceeded(f.at(x, y)) || (limit.polygons && maskRow[x] == 0))
                continue;
            if (hotRingPixels(f, limit, x, y) > kMaxHotRingPixels)
                continue;
            if (x == 0 || y == 0)
                continue;
            bool spaced = true;
            for (const POINT& p : found) {
                const int dx = p.x - x, dy = p.y - y;
                if (dx * dx + dy * dy < kMinSquaredSpacing) {
                    spaced = false;
                    break;
                }
            }
            if (!spaced)
                continue;
            if (limit.polygons && !blockOnPanels(mask, x, y))
                continue;
            found.push_back(POINT{x, y});
        }
    }
    return found;
}

}  // namespace

// Renders the frame in grey over the data's range, stores and reloads it as
// the panel picture (panel detection works on the JPEG as saved), finds the
// panels, queues them for "ResultData.json" and redraws the panel picture
// with them (they may not be in the file yet). When the rendering
// cannot be saved or read back the mask stays empty and nothing is stored,
// so that a passing file error does not record "no panels" for the picture.
static void detectPanels(const ResultData& data, int i, const Frame& f, cv::Mat& mask)
{
    std::unique_ptr<Gdiplus::Bitmap> grey(
        TemperaturePicture::create(f.t, f.w, f.h, data.getTempMin(), data.getTempMax(), 0));
    cv::Mat rendering = Graphics::toCVMatrix(grey.get());
    wchar_t* path = nullptr;
    if (rendering.empty() || data.getFilePath(i, 2, &path) < 0)
        return;
    std::unique_ptr<wchar_t[]> panelPath(path);
    if (!Graphics::saveCVImage(panelPath.get(), rendering))
        return;
    const cv::Mat reloaded = Graphics::loadCVImage(panelPath.get());
    if (reloaded.empty())
        return;
    PanelPolygons polygons;
    PanelDetector::findSolarPanels(reloaded, polygons);
    queuePanels(data, i, polygons);
    fillPanels(mask, polygons, cv::Scalar(255));
    savePanelPicture(data, i, polygons);
}

int ResultData::detectHotspotImpl(int i, POINT** points, float x)
{
    int w = 0, h = 0;
    std::unique_ptr<float[]> temps(getTempData(i, &w, &h, nullptr));
    if (!temps || w <= 0 || h <= 0)
        return 0;
    try {
        const Frame f{temps.get(), w, h};
        cv::Mat mask(h, w, CV_8UC1, cv::Scalar(0));
        bool polygons = true;
        if (panelDetection) {
            detectPanels(*this, i, f, mask);
        } else {
            PanelPolygons stored;
            if (getPanels(*this, i, stored))
                fillPanels(mask, stored, cv::Scalar(255));
            else {
                mask.setTo(cv::Scalar(255));
                polygons = false;
            }
        }

        size_t count = 0;
        double sum = 0;
        float lowest = NAN, highest = NAN;
        for (int y = 0; y < h; ++y) {
            const uchar* row = mask.ptr<uchar>(y);
            for (int px = 0; px < w; ++px) {
                if (row[px] == 0)
                    continue;
                const float t = f.at(px, y);
                if (count == 0 || t < lowest)
                    lowest = t;
                if (count == 0 || t > highest)
                    highest = t;
                sum += t;
                ++count;
            }
        }
        const double mean = count > 0 ? sum / count : NAN;
        panelAve[i] = static_cast<float>(mean);
        panelMax[i] = count > 0 ? highest : NAN;
        panelMin[i] = count > 0 ? lowest : NAN;

        const float threshold = (100.0f * x) / 200.0f;
        const Limit limit{polygons, mean + double(threshold), x + kAbsoluteLimitOffset};
        const std::vector<POINT> found = scanForHotspots(f, mask, limit);
        if (found.empty())
            return 0;
        POINT* out = static_cast<POINT*>(malloc(found.size() * sizeof(POINT)));
        if (!out)
            return 0;
        std::copy(found.begin(), found.end(), out);
        *points = out;
        return static_cast<int>(found.size());
    } catch (...) {
        return 0;
    }
}

void ResultData::detectHotspot(int i, float x)
{
    noteDetection();
    POINT* points = nullptr;
    const int n = detectHotspotImpl(i, &points, x);
    HotspotList().swap(hotspots[i]);
    for (int k = 0; k < n; ++k)
        hotspots[i].push_back(Hotspot{points[k].x, points[k].y, Candidate, -1});
    free(points);
}
