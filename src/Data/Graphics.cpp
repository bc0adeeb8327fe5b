/*
 * Moves pictures between files, GDI+ bitmaps and OpenCV matrices, scales, turns and crops them,
 * and tests points against polygons. A picture file is decoded by GDI+, copied into a BGR matrix,
 * scaled there by OpenCV and copied back into an ARGB bitmap for turning. Direct pixel access goes
 * through LockedPixels, whose scope has to end before the bitmap is deleted or handed on. Turning
 * and stretching share one fixed-point sampler in which 1024 stands for one pixel, and
 * rotateBitmap and drawTurned share turnRow, so both compute the same pixels. Returned bitmaps and
 * maps are allocated with new and belong to the caller.
 */
#include "Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "FileUtil.h"

namespace {

const int kVisibleWidth = 1600;
const int kVisibleHeight = 1200;
const double kMaxRatio = 10;

// Locks all pixels of a bitmap in the given format (32-bit ARGB unless
// said) for the scope's lifetime.
class LockedPixels {
public:
    // A null bitmap, one in an error state, an empty one or a refused lock leaves ok() false, so
    // callers test ok() before touching a row. The bitmap is borrowed and has to outlive this
    // object, because the destructor unlocks it.
    LockedPixels(Gdiplus::Bitmap* bitmap, UINT mode, Gdiplus::PixelFormat format = PixelFormat32bppARGB)
        : bitmap_(bitmap)
    {
        if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok)
            return;
        Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap->GetWidth()), static_cast<INT>(bitmap->GetHeight()));
        locked_ = all.Width > 0 && all.Height > 0 && bitmap->LockBits(&all, mode, format, &data_) == Gdiplus::Ok;
    }
    ~LockedPixels()
    {
        if (locked_)
            bitmap_->UnlockBits(&data_);
    }
    // A copy would unlock the same bitmap a second time.
    LockedPixels(const LockedPixels&) = delete;
    LockedPixels& operator=(const LockedPixels&) = delete;

    bool ok() const { return locked_; }
    // 0 when the lock failed, since data_ starts zeroed; the same holds for height().
    int width() const { return static_cast<int>(data_.Width); }
    int height() const { return static_cast<int>(data_.Height); }
    // Only for a lock in a 32-bit format; a 24-bit lock is read through bytes().
    uint32_t* row(int y) const { return reinterpret_cast<uint32_t*>(bytes(y)); }
    // The row offset is computed signed and in pointer width because GDI+ gives a negative stride
    // for bitmaps stored bottom-up.
    uint8_t* bytes(int y) const { return static_cast<uint8_t*>(data_.Scan0) + static_cast<ptrdiff_t>(y) * data_.Stride; }

private:
    Gdiplus::Bitmap* bitmap_;
    Gdiplus::BitmapData data_{};
    bool locked_ = false;
};

// Null for a size that is not positive or when GDI+ cannot create the bitmap, so callers need only
// a null check. The caller deletes the result.
Gdiplus::Bitmap* newArgbBitmap(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* bitmap = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    if (bitmap->GetLastStatus() != Gdiplus::Ok) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

uint32_t channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// ARGB pixels in memory, rows `stride` pixels apart.
struct ArgbPixels {
    const uint32_t* pixels;
    int w, h;
    ptrdiff_t stride;
    int width() const { return w; }
    int height() const { return h; }
    const uint32_t* row(int y) const { return pixels + y * stride; }
};

// Bilinear sample at (sx + fx / 1024, sy + fy / 1024) of a source; a
// neighbour beyond the last column or row counts as 0.
template <typename Source>
uint32_t sampleFixed(const Source& source, int sx, int sy, int fx, int fy)
{
    // The caller guarantees that (sx, sy) lies inside the source and that fx and fy are 0 to 1023;
    // only the right and lower neighbours are checked here.
    const int w = source.width(), h = source.height();
    const uint32_t* row0 = source.row(sy);
    const uint32_t* row1 = sy + 1 < h ? source.row(sy + 1) : nullptr;
    const bool right = sx + 1 < w;
    const uint32_t a = row0[sx], b = right ? row0[sx + 1] : 0;
    const uint32_t c = row1 ? row1[sx] : 0, d = row1 && right ? row1[sx + 1] : 0;
    // 255 * 1024 * 1024 fits in 32 bits.
    const uint32_t gx = 1024 - fx, gy = 1024 - fy;
    uint32_t out = 0;
    // Each of the four channels, alpha included, is blended on its own. The weights of the four
    // pixels add up to 1024 * 1024, which the shift by 20 divides out: 200 and 100 with fx = 512
    // and fy = 0 give 153600 * 1024 >> 20 = 150. At the last column the missing neighbour counts
    // as 0, so an alpha of 255 at fx = 512 becomes 127 and the edge fades out.
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t top = channel(a, shift) * gx + channel(b, shift) * uint32_t(fx);
        const uint32_t bottom = channel(c, shift) * gx + channel(d, shift) * uint32_t(fx);
        out |= ((top * gy + bottom * uint32_t(fy)) >> 20) << shift;
    }
    return out;
}

std::wstring lowerExtension(const wchar_t* path)
{
    // getExt is given a writable pointer, so it works on a copy of the caller's path. `path` must
    // not be null; saveCVImage checks that first.
    std::wstring copy = path;
    std::wstring ext = getExt(&copy[0]);
    for (wchar_t& c : ext)
        c = towlower(c);
    return ext;
}

// Casting a double that does not fit an int is undefined, so the bounds are tested before the
// cast. With bounds 0 and INT32_MAX, 3.9 gives 3, -2 gives 0 and 1e12 gives INT32_MAX.
int truncateClamped(double v, int low, int high)
{
    // Written as a negation so that NaN, which fails every comparison, ends up at `low`.
    if (!(v >= low))
        return low;
    if (v >= high)
        return high;
    return static_cast<int>(v);
}

}  // namespace

int Graphics::GetEncoderClsid(const wchar_t* mimeType, CLSID* clsid)
{
    UINT count = 0, size = 0;
    if (!mimeType || Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
        return -1;
    // The size GDI+ reports covers the codec array and the strings its entries point to, so it can
    // exceed count * sizeof(ImageCodecInfo). The MimeType pointers are valid only while this
    // buffer lives.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[size]);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.get());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok)
        return -1;
    for (UINT k = 0; k < count; ++k) {
        if (codecs[k].MimeType && wcscmp(codecs[k].MimeType, mimeType) == 0) {
            *clsid = codecs[k].Clsid;
            return static_cast<int>(k);
        }
    }
    return -1;
}

namespace {

// Blue, green and red as they lie in a 24-bit bitmap.
cv::Mat copiedRgb24(Gdiplus::Bitmap* bitmap)
{
    LockedPixels pixels(bitmap, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB);
    if (!pixels.ok())
        return cv::Mat();
    cv::Mat out(pixels.height(), pixels.width(), CV_8UC3);
    // Copied row by row because bitmap rows are padded to a multiple of four bytes while the new
    // matrix has none: 5 pixels take 15 bytes in the matrix but 16 in the bitmap.
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(out.ptr<uint8_t>(y), pixels.bytes(y), static_cast<size_t>(pixels.width()) * 3);
    return out;
}

}  // namespace

cv::Mat Graphics::toCVMatrix(Gdiplus::Bitmap* bitmap)
{
    // Wine converts a 24-bit bitmap (what JPEG and PNG files decode to)
    // locked as 32-bit ARGB pixel by pixel, slower than decoding the file.
    if (bitmap && bitmap->GetLastStatus() == Gdiplus::Ok && bitmap->GetPixelFormat() == PixelFormat24bppRGB)
        return copiedRgb24(bitmap);
    // Any other pixel format is converted to ARGB by GDI+ during the lock, so the loop below
    // handles a single layout. Alpha is dropped.
    LockedPixels pixels(bitmap, Gdiplus::ImageLockModeRead);
    if (!pixels.ok())
        return cv::Mat();
    cv::Mat out(pixels.height(), pixels.width(), CV_8UC3);
    const int height = pixels.height(), width = pixels.width();
#pragma omp parallel for
    for (int y = 0; y < height; ++y) {
        const uint32_t* in = pixels.row(y);
        uint8_t* row = out.ptr<uint8_t>(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(in[x]);
            row[3 * x + 1] = static_cast<uint8_t>(in[x] >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(in[x] >> 16);
        }
    }
    return out;
}

Gdiplus::Bitmap* Graphics::toBitmap(const cv::Mat* picture)
{
    if (!picture || picture->empty() || picture->dims != 2)
        return nullptr;
    Gdiplus::Bitmap* bitmap = newArgbBitmap(picture->cols, picture->rows);
    if (!bitmap)
        return nullptr;
    const int channels = picture->channels();
    if (picture->depth() != CV_8U || (channels != 1 && channels != 3))
        return bitmap;
    // The lock is released when this function returns, so the caller receives an unlocked bitmap.
    LockedPixels pixels(bitmap, Gdiplus::ImageLockModeWrite);
    if (!pixels.ok())
        return bitmap;
    const int height = picture->rows, width = picture->cols;
#pragma omp parallel for
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = picture->ptr<uint8_t>(y);
        uint32_t* row = pixels.row(y);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = in + channels * x;
            const uint32_t b = p[0], g = channels == 3 ? p[1] : p[0], r = channels == 3 ? p[2] : p[0];
            row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return bitmap;
}

cv::Mat Graphics::loadCVImage(const wchar_t* path)
{
    if (!path)
        return cv::Mat();
    // GDI+ keeps the file open as long as the bitmap exists. It is a local here and the matrix
    // holds its own copy of the pixels, so the file is free again on return.
    Gdiplus::Bitmap bitmap(path);
    if (bitmap.GetLastStatus() != Gdiplus::Ok)
        return cv::Mat();
    return toCVMatrix(&bitmap);
}

bool Graphics::saveCVImage(const wchar_t* path, cv::Mat& picture)
{
    if (!path)
        return false;
    const std::wstring ext = lowerExtension(path);
    CLSID clsid;
    // The extension picks the encoder but the path is used unchanged, so a name ending in "bmp"
    // receives PNG data.
    if (GetEncoderClsid(ext == L"jpg" || ext == L"jpeg" ? L"image/jpeg" : L"image/png", &clsid) < 0)
        return false;
    std::unique_ptr<Gdiplus::Bitmap> bitmap(toBitmap(&picture));
    return bitmap && bitmap->Save(path, &clsid, nullptr) == Gdiplus::Ok;
}

Gdiplus::Bitmap* Graphics::loadBitmap(const wchar_t* path, int type, double ratio, double angle)
{
    // The negated test also catches NaN. A ratio of 0 passes and gives a 1 x 1 picture through the
    // lower limit of 1 below.
    if (!(ratio >= 0 && ratio <= kMaxRatio))
        ratio = 1;
    cv::Mat picture = loadCVImage(path);
    if (picture.empty())
        return nullptr;
    try {
        // Done before the ratio is applied, so a visible picture at ratio 0.5 comes out as 800 x
        // 600 whatever its file size. Other types are scaled from their own size.
        if (type == 0)
            cv::resize(picture, picture, cv::Size(kVisibleWidth, kVisibleHeight), 0, 0, cv::INTER_NEAREST);
        if (ratio != 1) {
            const int width = std::max(1, truncateClamped(picture.cols * ratio, 0, INT32_MAX));
            const int height = std::max(1, truncateClamped(picture.rows * ratio, 0, INT32_MAX));
            cv::resize(picture, picture, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
        }
    } catch (const cv::Exception&) {
        return nullptr;
    }
    Gdiplus::Bitmap* bitmap = toBitmap(&picture);
    if (bitmap && angle != 0) {
        // rotateBitmap makes a new bitmap and leaves its source alone, so the unturned one is
        // deleted here. If turning fails, the result is null.
        Gdiplus::Bitmap* turned = rotateBitmap(bitmap, angle);
        delete bitmap;
        bitmap = turned;
    }
    return bitmap;
}

namespace {

// A w x h picture turned about its centre by an angle: the size of the turned
// picture and the turn in 1/1024 steps.
struct Turn {
    int width, height;
    int64_t cosine, sine;
};

Turn turnOf(int w, int h, double angle)
{
    // An infinite or NaN angle would give NaN for cosine and sine, whose integer casts are
    // undefined; it counts as no turn.
    if (!std::isfinite(angle))
        angle = 0;
    const double c = std::cos(angle), s = std::sin(angle);
    // The size is the bounding box of the turned rectangle, rounded to the nearest pixel and at
    // least 1: 1600 x 1200 at a quarter turn becomes 1200 x 1600. Cosine and sine are cut toward
    // zero after scaling, so 60 degrees gives 512 and 886.
    return Turn{truncateClamped(std::fabs(h * s) + std::fabs(w * c) + 0.5, 1, INT32_MAX),
                truncateClamped(std::fabs(h * c) + std::fabs(w * s) + 0.5, 1, INT32_MAX),
                static_cast<int64_t>(c * 1024), static_cast<int64_t>(s * 1024)};
}

// Pixels x0 ... x0 + count - 1 of row y of the turned picture into `out`:
// the source sampled where each turns to, transparent black beyond it.
// Along a row the turned place moves by the turn's cosine and sine exactly.
template <typename Source>
void turnRow(const Source& in, const Turn& turn, int x0, int y, int count, uint32_t* out)
{
    const int w = in.width(), h = in.height();
    // Offsets are taken from the centre of the turned picture, and the source centre is added back
    // below, so centre maps to centre whatever the two sizes are.
    const int64_t dy = y - turn.height / 2;
    int64_t dx = x0 - turn.width / 2;
    // This maps a target pixel back to its source place, so each target pixel is written once and
    // no holes appear. With y pointing down, a positive angle turns the picture counter-clockwise
    // on screen: at a quarter turn a pixel below the centre reads from the left of it.
    int64_t u = turn.cosine * dx - turn.sine * dy, v = turn.sine * dx + turn.cosine * dy;
    for (int k = 0; k < count; ++k, u += turn.cosine, v += turn.sine) {
        // The shift rounds down and the mask gives the matching fraction, also for negative
        // values: u = -1 is pixel -1 plus 1023/1024. Dividing would round toward zero and shift
        // the pixels left of and above the centre.
        const int64_t sx = w / 2 + (u >> 10), sy = h / 2 + (v >> 10);
        if (sx < 0 || sx >= w || sy < 0 || sy >= h) {
            out[k] = 0;
            continue;
        }
        out[k] = sampleFixed(in, static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(u & 1023),
                             static_cast<int>(v & 1023));
    }
}

}  // namespace

Gdiplus::Bitmap* Graphics::rotateBitmap(Gdiplus::Bitmap* source, double angle)
{
    LockedPixels in(source, Gdiplus::ImageLockModeRead);
    if (!in.ok())
        return nullptr;
    const Turn turn = turnOf(in.width(), in.height(), angle);
    const int W = turn.width, H = turn.height;
    Gdiplus::Bitmap* turned = newArgbBitmap(W, H);
    if (!turned)
        return nullptr;
    LockedPixels out(turned, Gdiplus::ImageLockModeWrite);
    if (!out.ok())
        return turned;
#pragma omp parallel for
    // Rows are independent: each thread writes its own row and only reads the locked source.
    for (int y = 0; y < H; ++y)
        turnRow(in, turn, 0, y, W, out.row(y));
    return turned;
}

bool Graphics::drawTurned(const cv::Mat& picture, double angle, int left, int top, std::vector<uint32_t>& canvas,
                          int width, int height, std::vector<uint32_t>& scratch)
{
    if (width <= 0 || height <= 0)
        return false;
    // Cleared before the picture is checked, so a refused picture still leaves a transparent
    // canvas of the requested size.
    canvas.assign(static_cast<size_t>(width) * height, 0);
    const int channels = picture.channels();
    if (picture.empty() || picture.dims != 2 || picture.depth() != CV_8U || (channels != 1 && channels != 3))
        return false;
    const int w = picture.cols, h = picture.rows;
    // The pixels toBitmap gives the picture.
    scratch.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = picture.ptr<uint8_t>(y);
        uint32_t* row = scratch.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = in + channels * x;
            const uint32_t b = p[0], g = channels == 3 ? p[1] : p[0], r = channels == 3 ? p[2] : p[0];
            row[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    const ArgbPixels source{scratch.data(), w, h, w};
    const bool turned = angle != 0;
    // Without a turn only the size is used; the rows are then copied unsampled.
    const Turn turn = turned ? turnOf(w, h, angle) : Turn{w, h, 1024, 0};
    // Drawn at pixel size on a transparent canvas, a pixel with any alpha
    // replaces the canvas's and one without leaves it.
    const int x0 = std::max(0, left), x1 = static_cast<int>(std::min<int64_t>(width, int64_t(left) + turn.width));
    // The edges are added in 64 bits because a far-off position plus the size can overflow an int.
    // With left = -100, a turned width of 500 and a canvas of 300, columns 0 to 299 are filled
    // from picture columns 100 to 399.
    const int y0 = std::max(0, top), y1 = static_cast<int>(std::min<int64_t>(height, int64_t(top) + turn.height));
    // A picture wholly outside the canvas still counts as drawn. If only the row range is empty,
    // the loop below does nothing.
    if (x0 >= x1)
        return true;
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = canvas.data() + static_cast<size_t>(y) * width;
        // Starting turnRow in the middle of a row is exact, as its steps are whole numbers, so
        // clipping does not alter the visible pixels.
        if (turned)
            turnRow(source, turn, x0 - left, y - top, x1 - x0, row + x0);
        else
            std::copy(source.row(y - top) + (x0 - left), source.row(y - top) + (x1 - left), row + x0);
        for (int x = x0; x < x1; ++x)
            if (!(row[x] >> 24))
                row[x] = 0;
    }
    return true;
}

void Graphics::setAlphaChannel(Gdiplus::Bitmap* bitmap, double a)
{
    // NaN fails both comparisons and becomes 0.
    a = a > 1 ? 1 : (a >= 0 ? a : 0);
    LockedPixels pixels(bitmap, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite);
    if (!pixels.ok())
        return;
    const int height = pixels.height(), width = pixels.width();
#pragma omp parallel for
    for (int y = 0; y < height; ++y) {
        uint32_t* row = pixels.row(y);
        for (int x = 0; x < width; ++x) {
            const uint32_t alpha = row[x] >> 24;
            // The product is cut to a whole number and replaces the old alpha, so repeated calls
            // compound: 255 at 0.5 gives 127, and a second call gives 63. An alpha that reaches 0
            // cannot be brought back.
            if (alpha != 0)
                row[x] = (row[x] & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha * a) << 24);
        }
    }
}

Gdiplus::Bitmap* Graphics::trimBitmap(Gdiplus::Bitmap* source, int x, int y, int width, int height)
{
    if (!source || source->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::Bitmap* out = newArgbBitmap(width, height);
    if (!out)
        return nullptr;
    Gdiplus::Graphics canvas(out);
    // Nearest neighbour at half-pixel offsets, copied rather than blended,
    // reproduces the source pixels (alpha included) exactly.
    canvas.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    canvas.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    canvas.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    // Both rectangles have the same size and are given in pixels, so nothing is scaled even when
    // the source's resolution differs from the new bitmap's.
    canvas.DrawImage(source, Gdiplus::Rect(0, 0, width, height), x, y, width, height, Gdiplus::UnitPixel);
    return out;
}

namespace {

// A new[] map of one value per ARGB pixel, rows in parallel.
template <typename Value>
int* mapPixels(const int* pixels, int width, int height, Value value)
{
    if (!pixels || width <= 0 || height <= 0)
        return nullptr;
    int* out = new int[static_cast<size_t>(width) * height];
#pragma omp parallel for
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t k = static_cast<size_t>(y) * width + x;
            out[k] = value(static_cast<uint32_t>(pixels[k]));
        }
    return out;
}

}  // namespace

int* Graphics::getBrightnessMap(const int* pixels, int width, int height)
{
    return mapPixels(pixels, width, height, [](uint32_t p) {
        // The weights add up to 256, so the shift by 8 keeps the result within 0 to 255: white
        // gives 255 and pure red 255 * 77 >> 8 = 76. Alpha is ignored.
        return static_cast<int>((channel(p, 0) * 29 + channel(p, 8) * 150 + channel(p, 16) * 77) >> 8);
    });
}

int* Graphics::getHueMap(const int* pixels, int width, int height)
{
    return mapPixels(pixels, width, height, [](uint32_t p) {
        const int r = channel(p, 16), g = channel(p, 8), b = channel(p, 0);
        const int high = std::max(r, std::max(g, b)), low = std::min(r, std::min(g, b));
        double hue = 0;
        // Greys have no hue and would divide by zero; they keep 0, the same value as pure red.
        if (high != low) {
            const double span = high - low;
            // The strongest channel picks the 120-degree sector, and the difference of the other
            // two moves up to 60 degrees either way. On a tie red goes before green and green
            // before blue. Magenta (255, 0, 255) gives -60, wrapped to 300 below.
            if (high == r)
                hue = 60 * (g - b) / span;
            else if (high == g)
                hue = 120 + 60 * (b - r) / span;
            else
                hue = 240 + 60 * (r - g) / span;
            if (hue < 0)
                hue += 360;
        }
        // Cut to a whole number: blue at 240 degrees gives 170 and magenta at 300 gives 212.
        return static_cast<int>(hue * 255 / 360);
    });
}

Gdiplus::Bitmap* Graphics::stretchBitmap(Gdiplus::Bitmap* source, double factor)
{
    LockedPixels in(source, Gdiplus::ImageLockModeRead);
    // The negated test refuses NaN as well as zero and negative factors, which matters because the
    // loops divide by the factor.
    if (!in.ok() || !(factor > 0))
        return nullptr;
    const int w = in.width(), h = in.height();
    const int W = truncateClamped(w * factor, 0, INT32_MAX), H = truncateClamped(h * factor, 0, INT32_MAX);
    Gdiplus::Bitmap* out = newArgbBitmap(W, H);
    if (!out)
        return nullptr;
    LockedPixels pixels(out, Gdiplus::ImageLockModeWrite);
    if (!pixels.ok())
        return out;
#pragma omp parallel for
    for (int y = 0; y < H; ++y) {
        uint32_t* row = pixels.row(y);
        const int64_t v = static_cast<int64_t>(y * 1024 / factor);
        for (int x = 0; x < W; ++x) {
            // Target positions are mapped back to the source in 1/1024 pixels. At factor 2, x = 3
            // gives 1536, halfway between source pixels 1 and 2. When shrinking, source pixels
            // between the sampled places are skipped, not averaged.
            const int64_t u = static_cast<int64_t>(x * 1024 / factor);
            const int64_t sx = u >> 10, sy = v >> 10;
            row[x] = sx < w && sy < h ? sampleFixed(in, static_cast<int>(sx), static_cast<int>(sy),
                                                    static_cast<int>(u & 1023), static_cast<int>(v & 1023))
                                      : 0;
        }
    }
    return out;
}

namespace {

// Winding-number contribution of the edge (x1, y1) -> (x2, y2) around p.
template <typename T, typename Wide>
int crossing(T px, T py, T x1, T y1, T x2, T y2)
{
    // An end exactly at py counts as above it in value, so a corner lying on the ray is counted
    // for one of two continuing edges, not both. Horizontal edges drop out here too, which keeps
    // y2 - y1 below from being 0.
    if ((y1 >= py) == (y2 >= py))
        return 0;
    bool meets;
    if (x1 >= px && x2 >= px)
        meets = true;
    else if (x1 < px && x2 < px)
        meets = false;
    else
        meets = Wide(x1) + (Wide(x2) - Wide(x1)) * (Wide(py) - Wide(y1)) / (Wide(y2) - Wide(y1)) >= Wide(px);
    if (!meets)
        return 0;
    // +1 for an edge running toward larger y and -1 for the opposite direction, so edges passed
    // both ways cancel out.
    return y1 < py ? 1 : -1;
}

}  // namespace

bool isPointInPolygon(const POINT& p, unsigned n, const POINT* corners)
{
    if (n == 0 || !corners)
        return false;
    int winding = 0;
    // The modulo closes the polygon by joining the last corner to the first. For the square (0,0),
    // (10,0), (10,10), (0,10) and p = (5,5) only the edge at x = 10 meets the ray, giving 1;
    // listing the corners the other way round gives -1, which also counts as inside.
    for (unsigned k = 1; k <= n; ++k) {
        const POINT& a = corners[k - 1];
        const POINT& b = corners[k % n];
        // Products are formed in 64 bits, since two differences of 50000 already multiply to more
        // than a LONG holds.
        winding += crossing<LONG, int64_t>(p.x, p.y, a.x, a.y, b.x, b.y);
    }
    return winding != 0;
}

bool isPointInPolygon(const Vector2D& p, unsigned n, const Vector2D* corners)
{
    if (n == 0 || !corners)
        return false;
    int winding = 0;
    for (unsigned k = 1; k <= n; ++k) {
        const Vector2D& a = corners[k - 1];
        const Vector2D& b = corners[k % n];
        winding += crossing<double, double>(p.x, p.y, a.x, a.y, b.x, b.y);
    }
    return winding != 0;
}
