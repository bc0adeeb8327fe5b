// The best picture of a report hotspot and its two crops.
#include "HotspotCrops.h"

#include <windows.h>
#include <gdiplus.h>
#include <objbase.h>
#include <shlwapi.h>

#include <opencv2/imgproc.hpp>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Globals.h"
#include "Graphics.h"
#include "HotspotLinker.h"
#include "MainWindow.h"
#include "OverviewComposites.h"
#include "ProgressBar.h"
#include "ResultData.h"

namespace {

const double kQuarter = 1.57079633;

}  // namespace

CropSize cropCanvasSize(double a, int frameWidth, int frameHeight)
{
    return CropSize{static_cast<int>(frameWidth * std::fabs(std::cos(a)) + frameHeight * std::fabs(std::sin(a))),
                    static_cast<int>(frameWidth * std::fabs(std::sin(a)) + frameHeight * std::fabs(std::cos(a)))};
}

int cropQuarterTurns(double a)
{
    // Directions are a few turns at most; others count as none.
    if (!(std::fabs(a) < 1e4))
        return 0;
    long count = 0;
    if (a >= 0) {
        while (a > kQuarter) {
            a -= kQuarter;
            ++count;
        }
        return static_cast<int>(count % 4);
    }
    while (a < -kQuarter) {
        a += kQuarter;
        ++count;
    }
    return static_cast<int>(3 - count % 4);
}

void turnedHotspot(double a, double x, double y, int frameWidth, int frameHeight, double* f, double* g)
{
    double F = std::cos(a) * x - std::sin(a) * y;
    double G = std::sin(a) * x + std::cos(a) * y;
    switch (cropQuarterTurns(a)) {
    case 0: F += frameHeight * std::fabs(std::sin(a)); break;
    case 1: G += frameHeight * std::fabs(std::cos(a)); break;
    case 2: F -= frameHeight * std::fabs(std::sin(a)); break;
    default: G -= frameHeight * std::fabs(std::cos(a)); break;
    }
    CropSize size = cropCanvasSize(a, frameWidth, frameHeight);
    if (F < 0)
        F += size.width;
    if (G < 0)
        G += size.height;
    *f = F;
    *g = G;
}

int Picturesizecheck(int w, int h, double s, double x, double y)
{
    bool left = static_cast<int>(w / 2 - s * x) <= 0;
    bool top = static_cast<int>(h / 2 - s * y) <= 0;
    bool right = static_cast<int>(w / 2 + s * x) >= w;
    bool bottom = static_cast<int>(h / 2 + s * y) >= h;
    return (left || top) + (top || right) + (left || bottom) + (right || bottom);
}

bool visibleCropRect(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight, double ratioX,
                     double ratioY, double offsetX, double offsetY, int* left, int* top, int* width, int* height)
{
    if (!(ratioX > 0) || !(ratioY > 0) || !(ratioX < 1e4) || !(ratioY < 1e4) || !std::isfinite(offsetX)
        || !std::isfinite(offsetY) || std::fabs(offsetX) > 1e6 || std::fabs(offsetY) > 1e6)
        return false;
    *width = static_cast<int>(frameWidth * ratioX);
    *height = static_cast<int>(frameHeight * ratioY);
    // Signed halves: a crop wider than the picture starts left of it.
    *left = static_cast<int>((pictureWidth - *width) / 2 + offsetX);
    *top = static_cast<int>((pictureHeight - *height) / 2 - offsetY);
    return *width > 0 && *height > 0;
}

double tileCropStretch(double v)
{
    if (!(v > 0))
        return 0;
    // The crop's width in metres, whole metres, as composite pixels.
    const double metres = kTileCropWidth / (kCompositeScale * v);
    if (!(metres >= 1) || metres > 1e8)
        return 0;
    return kTileCropWidth / (static_cast<int>(metres) * kCompositeScale);
}

std::vector<TileCropPiece> tileCropPieces(int px, int py, double v, int compositeWidth, int compositeHeight,
                                          int tileSide)
{
    std::vector<TileCropPiece> pieces;
    const double f = tileCropStretch(v);
    if (!(f > 0) || compositeWidth <= 0 || compositeHeight <= 0 || tileSide <= 0)
        return pieces;
    // The hotspot lands at the crop's centre.
    const double left = px - kTileCropWidth / 2 / f;
    const double top = py - kTileCropHeight / 2 / f;
    const double x0 = std::max(left, 0.0), y0 = std::max(top, 0.0);
    const double x1 = std::min(left + kTileCropWidth / f, static_cast<double>(compositeWidth));
    const double y1 = std::min(top + kTileCropHeight / f, static_cast<double>(compositeHeight));
    if (x0 >= x1 || y0 >= y1)
        return pieces;
    for (int row = static_cast<int>(y0 / tileSide); static_cast<double>(row) * tileSide < y1; ++row)
        for (int column = static_cast<int>(x0 / tileSide); static_cast<double>(column) * tileSide < x1; ++column) {
            const double tileX = static_cast<double>(column) * tileSide, tileY = static_cast<double>(row) * tileSide;
            const double a = std::max(x0, tileX), b = std::max(y0, tileY);
            const double c = std::min(x1, tileX + tileSide), d = std::min(y1, tileY + tileSide);
            pieces.push_back(TileCropPiece{row, column, a - tileX, b - tileY, c - a, d - b, (a - left) * f,
                                           (b - top) * f, (c - a) * f, (d - b) * f});
        }
    return pieces;
}

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

double cropScaleRatio(int p, double v)
{
    return 2 * result->getPictureRatio(result->getInfraredWidth(), ResultData::getViewAngle(),
                                       result->getHeight(p), 5 * v);
}

double pictureDirection(int p)
{
    return result->getDirection(p) + result->getBaseDirection();
}

cv::Mat loadCropPicture(int p, int kind)
{
    wchar_t* path = nullptr;
    cv::Mat picture;
    if (result->getFilePath(p, kind, &path) >= 0 && path)
        picture = Graphics::loadCVImage(path);
    delete[] path;
    return picture;
}

// The memory one thread's crops are drawn in, lent from crop to crop: a
// fresh block of megabytes costs more to fault in than to draw.
struct CropBuffers {
    std::vector<uint32_t> canvas, picture;
    std::vector<uint8_t> scaled, colours;
};

// The picture scaled (bilinear) to int(width * scale) x int(height * scale),
// at least 1 x 1, in `memory`; empty when it cannot be.
cv::Mat scaledPicture(const cv::Mat& picture, double scale, std::vector<uint8_t>& memory)
{
    if (picture.empty() || scale == 1)
        return picture;
    const double width = picture.cols * scale, height = picture.rows * scale;
    constexpr double kLargestSide = 1 << 16;
    if (!(width < kLargestSide) || !(height < kLargestSide))
        return cv::Mat();
    const int w = width >= 1 ? static_cast<int>(width) : 1;
    const int h = height >= 1 ? static_cast<int>(height) : 1;
    try {
        memory.resize(static_cast<size_t>(w) * h * picture.elemSize());
        cv::Mat out(h, w, picture.type(), memory.data());
        cv::resize(picture, out, out.size(), 0, 0, cv::INTER_LINEAR);
        return out;
    } catch (const cv::Exception&) {
        return cv::Mat();
    } catch (const std::bad_alloc&) {
        return cv::Mat();
    }
}

// A crop canvas in `buffers`: the picture scaled and turned by -a, drawn
// with its corner at (x, y); transparent where nothing is drawn.
struct DrawnCrop {
    int width, height;
};

DrawnCrop drawCrop(const cv::Mat& picture, double scale, double a, CropSize size, int x, int y,
                   CropBuffers& buffers)
{
    const DrawnCrop crop{size.width > 0 ? size.width : 1, size.height > 0 ? size.height : 1};
    Graphics::drawTurned(scaledPicture(picture, scale, buffers.scaled), -a, x, y, buffers.canvas, crop.width,
                         crop.height, buffers.picture);
    return crop;
}

BitmapPtr cropCanvas(CropSize size)
{
    BitmapPtr canvas(new Gdiplus::Bitmap(size.width > 0 ? size.width : 1, size.height > 0 ? size.height : 1,
                                         PixelFormat32bppARGB));
    if (canvas->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::Graphics graphics(canvas.get());
    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    return canvas;
}

bool saveEncoded(Gdiplus::Bitmap* canvas, const std::wstring& path, const wchar_t* mimeType)
{
    CLSID encoder;
    if (!canvas || path.empty() || Graphics::GetEncoderClsid(mimeType, &encoder) < 0)
        return false;
    return canvas->Save(path.c_str(), &encoder, nullptr) == Gdiplus::Ok;
}

// The drawn canvas's blue, green and red as a 24-bit bitmap on `colours`:
// what the JPEG encoder takes of a 32-bit canvas (it drops the alpha), so
// that GDI+ need not convert the canvas in memory of its own. Null when
// there is no drawn canvas.
std::unique_ptr<Gdiplus::Bitmap> colourBitmap(const DrawnCrop& crop, CropBuffers& buffers)
{
    if (buffers.canvas.size() != static_cast<size_t>(crop.width) * crop.height)
        return nullptr;
    const int stride = (crop.width * 3 + 3) & ~3;
    buffers.colours.resize(static_cast<size_t>(stride) * crop.height);
    for (int y = 0; y < crop.height; ++y) {
        const uint32_t* in = buffers.canvas.data() + static_cast<size_t>(y) * crop.width;
        uint8_t* out = buffers.colours.data() + static_cast<size_t>(y) * stride;
        for (int x = 0; x < crop.width; ++x, out += 3) {
            out[0] = static_cast<uint8_t>(in[x]);
            out[1] = static_cast<uint8_t>(in[x] >> 8);
            out[2] = static_cast<uint8_t>(in[x] >> 16);
        }
    }
    std::unique_ptr<Gdiplus::Bitmap> bitmap(
        new Gdiplus::Bitmap(crop.width, crop.height, stride, PixelFormat24bppRGB, buffers.colours.data()));
    if (bitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return bitmap;
}

// The drawn canvas as a JPEG file.
bool saveJpeg(const DrawnCrop& crop, CropBuffers& buffers, const std::wstring& path)
{
    std::unique_ptr<Gdiplus::Bitmap> canvas = colourBitmap(crop, buffers);
    return canvas && saveEncoded(canvas.get(), path, L"image/jpeg");
}

// The tile pieces of one kind of composite stretched onto the crop; a tile
// that cannot be read leaves its piece transparent.
void drawTilePieces(Gdiplus::Bitmap* crop, const std::wstring& folder, int type,
                    const std::vector<TileCropPiece>& pieces)
{
    if (!crop)
        return;
    Gdiplus::Graphics graphics(crop);
    // Mirrored edges keep the filter of a stretched piece from fading the
    // seams between tiles.
    Gdiplus::ImageAttributes edges;
    edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    for (const TileCropPiece& piece : pieces) {
        Gdiplus::Bitmap tile((folder + compositeTileName(type, piece.row, piece.column)).c_str());
        if (tile.GetLastStatus() != Gdiplus::Ok)
            continue;
        // A tile smaller than its place in the grid gives what it has.
        const double width = std::min(piece.sourceWidth, tile.GetWidth() - piece.sourceLeft);
        const double height = std::min(piece.sourceHeight, tile.GetHeight() - piece.sourceTop);
        if (!(width > 0) || !(height > 0))
            continue;
        graphics.DrawImage(&tile,
                           Gdiplus::RectF(static_cast<Gdiplus::REAL>(piece.left), static_cast<Gdiplus::REAL>(piece.top),
                                          static_cast<Gdiplus::REAL>(piece.width * width / piece.sourceWidth),
                                          static_cast<Gdiplus::REAL>(piece.height * height / piece.sourceHeight)),
                           static_cast<Gdiplus::REAL>(piece.sourceLeft), static_cast<Gdiplus::REAL>(piece.sourceTop),
                           static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height), Gdiplus::UnitPixel,
                           &edges);
    }
}

// The drawn canvas as the bytes of the JPEG file GDI+ would write.
bool encodeJpeg(const DrawnCrop& crop, CropBuffers& buffers, std::string* bytes)
{
    CLSID encoder;
    if (Graphics::GetEncoderClsid(L"image/jpeg", &encoder) < 0)
        return false;
    std::unique_ptr<Gdiplus::Bitmap> canvas = colourBitmap(crop, buffers);
    IStream* stream = nullptr;
    if (!canvas || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)))
        return false;
    bool encoded = canvas->Save(stream, &encoder, nullptr) == Gdiplus::Ok;
    canvas.reset();
    STATSTG stat{};
    HGLOBAL memory = nullptr;
    encoded = encoded && SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) && SUCCEEDED(GetHGlobalFromStream(stream, &memory))
              && stat.cbSize.QuadPart > 0 && stat.cbSize.QuadPart <= GlobalSize(memory);
    if (encoded) {
        const char* start = static_cast<const char*>(GlobalLock(memory));
        encoded = start != nullptr;
        if (start) {
            bytes->assign(start, static_cast<size_t>(stat.cbSize.QuadPart));
            GlobalUnlock(memory);
        }
    }
    stream->Release();
    return encoded;
}

bool writeBytes(const std::wstring& path, const std::string& bytes)
{
    FILE* file = path.empty() ? nullptr : _wfopen(path.c_str(), L"wb");
    if (!file)
        return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && written;
}

// The share of nearly black pixels of the picture that JPEG bytes decode
// to; 2 (never best) when they cannot be decoded.
double blackShare(const std::string& jpeg)
{
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(jpeg.data()), static_cast<UINT>(jpeg.size()));
    if (!stream)
        return 2;
    double share = 2;
    {
        // Counted where the decoder left the pixels (24-bit, as JPEG files
        // decode), without a copy.
        Gdiplus::Bitmap decoded(stream);
        Gdiplus::BitmapData pixels{};
        Gdiplus::Rect all(0, 0, static_cast<INT>(decoded.GetWidth()), static_cast<INT>(decoded.GetHeight()));
        if (decoded.GetLastStatus() == Gdiplus::Ok && all.Width > 0 && all.Height > 0
            && decoded.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &pixels) == Gdiplus::Ok) {
            long long black = 0;
            for (int y = 0; y < all.Height; ++y) {
                const uint8_t* pixel = static_cast<const uint8_t*>(pixels.Scan0) + static_cast<ptrdiff_t>(y) * pixels.Stride;
                for (int x = 0; x < all.Width; ++x, pixel += 3)
                    black += pixel[0] + pixel[1] + pixel[2] < 3;
            }
            decoded.UnlockBits(&pixels);
            share = static_cast<double>(black) / (static_cast<double>(all.Height) * all.Width);
        }
    }
    stream->Release();
    return share;
}

std::wstring copied(const wchar_t* text)
{
    return text ? text : L"";
}

// The decoded pictures the crops draw from, by kind (0 visible, 1 infrared)
// and picture index, so that the hotspots that share a picture read and
// decode it once. Filled on one thread, then read from any; a picture not
// held is read from its file. The pictures handed out share their pixels
// with the store: callers replace them, never write into them.
class CropPictures {
public:
    // Holds exactly the pictures of `wanted` of that kind: decodes those
    // not held yet side by side and lets the others go.
    void hold(int kind, const std::set<int>& wanted)
    {
        std::map<int, cv::Mat>& pictures = held[kind];
        for (auto it = pictures.begin(); it != pictures.end();)
            it = wanted.count(it->first) ? std::next(it) : pictures.erase(it);
        std::vector<int> missing;
        for (int p : wanted)
            if (!pictures.count(p))
                missing.push_back(p);
        std::vector<cv::Mat> decoded(missing.size());
        const int count = static_cast<int>(missing.size());
#pragma omp parallel for schedule(dynamic)
        for (int i = 0; i < count; ++i) {
            // One that cannot be decoded here is read again where it is used.
            try {
                decoded[i] = loadCropPicture(missing[i], kind);
            } catch (...) {
                decoded[i].release();
            }
        }
        for (int i = 0; i < count; ++i)
            if (!decoded[i].empty())
                pictures[missing[i]] = decoded[i];
    }

    cv::Mat picture(int p, int kind) const
    {
        auto it = held[kind].find(p);
        return it != held[kind].end() ? it->second : loadCropPicture(p, kind);
    }

private:
    std::map<int, cv::Mat> held[2];
};

bool isHotspot(const HotspotNumber& number)
{
    return number.picture >= 0 && number.picture < result->getDataCount() && number.index >= 0
           && number.index < result->getHotspotCount(number.picture);
}

// The pictures a hotspot's best-picture search looks at: its own and
// those of its link group.
void addSearchPictures(int k, std::set<int>* pictures)
{
    if (k < 0 || k >= result->getAllHotspotCount())
        return;
    const HotspotNumber own = result->getAllHotspotNo(k);
    if (!isHotspot(own))
        return;
    pictures->insert(own.picture);
    const int group = result->getHotspotId(own.picture, own.index);
    if (group == -1 || !hotspotLinker)
        return;
    for (const HotspotNumber& member : (*hotspotLinker)[group])
        if (isHotspot(member))
            pictures->insert(member.picture);
}

// The picture that shows a hotspot best and the hotspot's place in it.
struct BestPicture {
    bool found = false;
    int picture = -1;
    POINT point{0, 0};
};

// One linked member's search crop: its infrared crop around the member as
// JPEG bytes (none when it cannot be coded) and their share of nearly
// black pixels.
struct SearchCrop {
    int picture;
    POINT point;
    std::string jpeg;
    double score;
};

void searchCrop(SearchCrop& crop, double v, const CropPictures& pictures, CropBuffers& buffers)
{
    const int w = result->getInfraredWidth();
    const int h = result->getInfraredHeight();
    const double a = pictureDirection(crop.picture);
    const double r = cropScaleRatio(crop.picture, v);
    const double s = r < 0 || r > 10 ? 1 : r;
    const CropSize size = cropCanvasSize(a, w, h);
    double F, G;
    turnedHotspot(a, crop.point.x, crop.point.y, w, h, &F, &G);
    const DrawnCrop drawn = drawCrop(pictures.picture(crop.picture, 1), s, a, size,
                                     static_cast<int>(size.width / 2 - F * r),
                                     static_cast<int>(size.height / 2 - G * r), buffers);
    if (encodeJpeg(drawn, buffers, &crop.jpeg))
        crop.score = blackShare(crop.jpeg);
    else
        crop.jpeg.clear();
}

// The search: every linked picture's infrared crop around its member is
// coded as JPEG, saved under `scratch` and scored as the file decodes; the
// one with the fewest nearly black pixels wins (a crop that cannot be
// coded or saved never does). v is the entry's view ratio, already brought
// into 0 ... 10.
BestPicture bestPicture(int k, double v, const std::wstring& scratch, const CropPictures& pictures,
                        CropBuffers& buffers)
{
    BestPicture best;
    if (!result || k < 0 || k >= result->getAllHotspotCount())
        return best;
    const HotspotNumber own = result->getAllHotspotNo(k);
    if (!isHotspot(own))
        return best;
    best.found = true;
    best.picture = own.picture;
    result->getHotspot(own.picture, own.index, &best.point);
    const int group = result->getHotspotId(own.picture, own.index);
    if (group == -1 || !hotspotLinker)
        return best;
    std::vector<SearchCrop> crops;
    for (const HotspotNumber& member : (*hotspotLinker)[group])
        if (isHotspot(member)) {
            crops.push_back(SearchCrop{member.picture, {0, 0}, {}, 2});
            result->getHotspot(member.picture, member.index, &crops.back().point);
        }
    // The members' crops are drawn, coded and scored side by side; a search
    // that runs inside the crop job's threads draws them one by one in the
    // memory it was lent.
    const int count = static_cast<int>(crops.size());
    const bool alone = omp_in_parallel() == 0 && count > 1;
#pragma omp parallel for schedule(dynamic) if (alone)
    for (int m = 0; m < count; ++m) {
        try {
            CropBuffers own;
            searchCrop(crops[m], v, pictures, alone ? own : buffers);
        } catch (...) {
            crops[m].jpeg.clear();
        }
    }
    // Each crop is saved under `scratch` in the group's order, as if read
    // back from there, so that the file is left holding the last one.
    double bestScore = 1.0;
    for (const SearchCrop& crop : crops) {
        if (crop.jpeg.empty() || !writeBytes(scratch, crop.jpeg))
            continue;
        if (crop.score < bestScore) {
            bestScore = crop.score;
            best.picture = crop.picture;
            best.point = crop.point;
        }
    }
    return best;
}

// The visible picture brought to 1600 x 1200 and cut to what the infrared
// frame sees; empty when it cannot be (the crop then stays black). *scale
// takes the cut's own ratio.
cv::Mat visibleView(cv::Mat picture, int w, int h, double* scale)
{
    if (picture.empty())
        return picture;
    try {
        if (picture.cols != 1600 || picture.rows != 1200)
            cv::resize(picture, picture, cv::Size(1600, 1200), 0, 0, cv::INTER_NEAREST);
    } catch (const cv::Exception&) {
        return cv::Mat();
    }
    double ratioY, ratioX, offsetX, offsetY;
    result->getCameraRatio(&ratioY, &ratioX);
    result->getCameraOffset(&offsetX, &offsetY);
    int cropLeft, cropTop, cropWidth, cropHeight;
    // Without a visible crop the crop stays black, as for a picture that
    // cannot be read; it is still written, so that an earlier report's crop
    // at this position is not taken for this hotspot's.
    if (!visibleCropRect(picture.cols, picture.rows, w, h, ratioX, ratioY, offsetX, offsetY, &cropLeft, &cropTop,
                         &cropWidth, &cropHeight))
        return cv::Mat();
    cv::Mat cut(cropHeight, cropWidth, CV_8UC3, cv::Scalar(0, 0, 0));
    cv::Rect inside = cv::Rect(cropLeft, cropTop, cropWidth, cropHeight) & cv::Rect(0, 0, picture.cols, picture.rows);
    if (inside.area() > 0)
        picture(inside).copyTo(cut(cv::Rect(inside.x - cropLeft, inside.y - cropTop, inside.width, inside.height)));
    *scale = *scale / ((ratioX + ratioY) / 2);
    return cut;
}

// The two report crops from the best picture around its point, the visible
// one first; the paths that could not be written go to *failed.
void writeReportCrops(const BestPicture& best, double v, const std::wstring& visiblePath,
                      const std::wstring& infraredPath, const CropPictures& pictures, CropBuffers& buffers,
                      std::vector<std::wstring>* failed)
{
    const int w = result->getInfraredWidth();
    const int h = result->getInfraredHeight();
    const double a = pictureDirection(best.picture);
    const double r = cropScaleRatio(best.picture, v);
    CropSize size = cropCanvasSize(a, w, h);
    double F, G;
    turnedHotspot(a, best.point.x, best.point.y, w, h, &F, &G);
    for (int kind : {0, 1}) {
        int left = static_cast<int>(size.width / 2 - F * r);
        int top = static_cast<int>(size.height / 2 - G * r);
        double scale = r < 0 || r > 10 ? 1 : r;
        if (static_cast<int>(F * r + size.width / 2) < size.width && top > 0
            && static_cast<int>(G * r + size.height / 2) < size.height && left > 0) {
            scale = 1;
            left = static_cast<int>(size.width / 2 - F);
            top = static_cast<int>(size.height / 2 - G);
        }
        cv::Mat picture = pictures.picture(best.picture, kind);
        if (kind == 0)
            picture = visibleView(picture, w, h, &scale);
        const DrawnCrop crop = drawCrop(picture, scale, a, size, left, top, buffers);
        const std::wstring& path = kind == 0 ? visiblePath : infraredPath;
        if (!saveJpeg(crop, buffers, path))
            failed->push_back(path.empty() ? std::wstring(kind == 0 ? L"HD_VB.jpg" : L"HD_IR.jpg") : path);
    }
}

double viewRatioOfCrops(double v)
{
    return v < 0 || v > 10 ? 1 : v;
}

// One report-list entry of the crop job, its crop paths taken beforehand
// from the shared path buffer.
struct CropEntry {
    int hotspot;
    double viewRatio;
    std::wstring visiblePath;
    std::wstring infraredPath;
    std::vector<std::wstring> failed;
};

// Runs step(i, entry) for the entries first ... first + count - 1 side by
// side; an entry whose step throws has both its crops counted as not
// written.
template <typename Step>
void forEntriesOfRun(std::vector<CropEntry>& entries, int first, int count, ProgressBar::Parameters* parameters,
                     std::vector<CropBuffers>& buffers, Step step)
{
#pragma omp parallel for schedule(dynamic)
    for (int i = 0; i < count; ++i) {
        CropEntry& entry = entries[first + i];
        if (parameters->cancel)
            continue;
        try {
            step(i, entry, buffers[omp_get_thread_num() % buffers.size()]);
        } catch (...) {
            entry.failed = {entry.visiblePath, entry.infraredPath};
        }
    }
}

// The crops of a run of entries, side by side: the search pictures decoded
// once for the run, then the searches, then the best pictures' visible
// pictures decoded once, then the crops. Pictures the run before held and
// this one needs again stay held.
void makeCropsOfRun(std::vector<CropEntry>& entries, int first, int count, CropPictures* pictures,
                    std::vector<CropBuffers>& buffers, ProgressBar::Parameters* parameters, std::atomic<int>* done)
{
    std::set<int> wanted;
    for (int i = first; i < first + count; ++i)
        addSearchPictures(entries[i].hotspot, &wanted);
    pictures->hold(1, wanted);
    std::vector<BestPicture> best(count);
    forEntriesOfRun(entries, first, count, parameters, buffers, [&](int i, CropEntry& entry, CropBuffers& lent) {
        best[i] = bestPicture(entry.hotspot, viewRatioOfCrops(entry.viewRatio), entry.infraredPath, *pictures, lent);
    });
    wanted.clear();
    for (const BestPicture& b : best)
        if (b.found)
            wanted.insert(b.picture);
    pictures->hold(0, wanted);
    const int n = static_cast<int>(entries.size());
    forEntriesOfRun(entries, first, count, parameters, buffers, [&](int i, CropEntry& entry, CropBuffers& lent) {
        if (best[i].found)
            writeReportCrops(best[i], viewRatioOfCrops(entry.viewRatio), entry.visiblePath, entry.infraredPath,
                             *pictures, lent, &entry.failed);
        parameters->progress = (++*done) * 100 / n;
    });
}

}  // namespace

double MainWindow::saveHotspotPictureAlgorithm(int k, double v, int type)
{
    int position = -1;
    for (int i = 0; i < getHotspotIdListSize(); ++i)
        if (hotspotIdList[i].hotspotId == k)
            position = i;
    std::vector<std::wstring> failed;
    return saveHotspotPictureAlgorithm(k, v, type, position, &failed);
}

double MainWindow::saveHotspotPictureAlgorithm(int k, double v, int type, int position,
                                               std::vector<std::wstring>* failed)
{
    if (!result)
        return type == 2 ? -1 : 0;
    v = viewRatioOfCrops(v);
    const CropPictures fromFiles;
    CropBuffers buffers;
    const std::wstring infraredPath = copied(type == 1 ? result->getfileNameIr(position) : result->selcetIR());
    const BestPicture best = bestPicture(k, v, infraredPath, fromFiles, buffers);
    if (!best.found)
        return type == 2 ? -1 : 0;
    if (type == 2)
        return best.picture;
    writeReportCrops(best, v, copied(result->getfileNameVb(position)), infraredPath, fromFiles, buffers, failed);
    return 1;
}

bool MainWindow::searchesPicture(int k, int picture) const
{
    if (!result)
        return false;
    std::set<int> pictures;
    addSearchPictures(k, &pictures);
    return pictures.count(picture) > 0;
}

bool MainWindow::saveHotspotCrops(std::vector<std::wstring>* failed)
{
    struct Crops {
        std::vector<CropEntry> entries;
        static unsigned long run(ProgressBar::Parameters* parameters)
        {
            std::vector<CropEntry>& entries = static_cast<Crops*>(parameters->data)->entries;
            const int n = static_cast<int>(entries.size());
            // A run of a few entries a thread keeps the threads busy while
            // only the pictures of that run are held.
            const int run = 4 * std::max(1, omp_get_max_threads());
            CropPictures pictures;
            std::vector<CropBuffers> buffers(std::max(1, omp_get_max_threads()));
            std::atomic<int> done{0};
            for (int first = 0; first < n && !parameters->cancel; first += run)
                makeCropsOfRun(entries, first, std::min(run, n - first), &pictures, buffers, parameters, &done);
            return 0;
        }
    };
    Crops crops;
    if (result)
        for (int i = 0; i < getHotspotIdListSize(); ++i)
            crops.entries.push_back(CropEntry{getHotspotIdListId(i), hotspotIdList[i].viewRatio,
                                              copied(result->getfileNameVb(i)), copied(result->getfileNameIr(i)), {}});
    INT_PTR ended = ProgressBar::create(this, ProgressKind::HotspotDetails, Crops::run, nullptr, &crops);
    bool written = true;
    for (const CropEntry& entry : crops.entries) {
        failed->insert(failed->end(), entry.failed.begin(), entry.failed.end());
        written = written && entry.failed.empty();
    }
    return ended != ProgressBar::kFailed && written;
}

bool MainWindow::trimConstitutionPicture(int k, double v)
{
    if (!result || k < 0 || k >= result->getAllHotspotCount())
        return false;
    const int position = getHotspotIdListListNo(k);
    if (position < 0 || !(tileCropStretch(v) > 0))
        return false;
    double minX, minY, maxX, maxY;
    result->getDataAreaSize2(&minX, &minY, &maxX, &maxY);
    const CompositeSize composite = compositeTiledSize(minX, minY, maxX, maxY);
    const Vector2D place = result->getAllHotspotPos(k);
    int px, py;
    result->gpsPosToPixel(place.x, place.y, &px, &py, kCompositeScale);
    const std::vector<TileCropPiece> pieces =
        tileCropPieces(px, py, v, composite.width, composite.height, kCompositeTileSide);
    const std::wstring folder = copied(result->getDataPath());
    bool written = true;
    for (int type : {0, 1}) {
        BitmapPtr crop = cropCanvas(CropSize{kTileCropWidth, kTileCropHeight});
        drawTilePieces(crop.get(), folder, type, pieces);
        const std::wstring path = copied(type == 0 ? result->getfileNameVb(position) : result->getfileNameIr(position));
        written = saveEncoded(crop.get(), path, L"image/png") && written;
    }
    return written;
}
