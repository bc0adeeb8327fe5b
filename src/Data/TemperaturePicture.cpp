/*
 * Renders temperature frames as palette bitmaps and saves them as JPEG. Saving loads the picture's
 * frame, has create() map each pixel through temperatureEntry, and encodes the bitmap to the path
 * from getFilePath. Failures come back as null or false, and the buffers are released on the way
 * out.
 */
#include "TemperaturePicture.h"

#include <cmath>
#include <memory>
#include <new>

#include "AppHooks.h"
#include "Graphics.h"
#include "ResultData.h"

int temperatureEntry(double t, double min, double factor, int top)
{
    // max equal to min makes the factor infinite or not a number.
    if (!std::isfinite(factor))
        return 0;
    const double v = (t - min) * factor;
    // Written as a negation so that not-a-number takes this way too, along with values at or below
    // `min`.
    if (!(v > 0))
        return 0;
    // The limit is tested before the cast, since converting a double beyond int is undefined. For
    // 20 to 40 degrees and top 255 the factor is 12.75: 30 gives 127, 45 gives 255.
    return v >= top ? top : static_cast<int>(v);
}

Gdiplus::Bitmap* TemperaturePicture::create(const float* temps, int width, int height, double min, double max,
                                            int type)
{
    if (!temps || width <= 0 || height <= 0)
        return nullptr;
    auto* bitmap = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    Gdiplus::Rect all(0, 0, width, height);
    Gdiplus::BitmapData data{};
    if (bitmap->GetLastStatus() != Gdiplus::Ok ||
        bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
        delete bitmap;
        return nullptr;
    }
    const std::vector<uint32_t> palette = temperaturePalette(type);
    const int top = static_cast<int>(palette.size()) - 1;
    const double factor = top / (max - min);
#pragma omp parallel for
    for (int y = 0; y < height; ++y) {
        // Rows are found by the stride in bytes, which need not be four times the width and can be
        // negative, hence the signed offset. Each thread writes only its own rows.
        uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) +
                                                    static_cast<ptrdiff_t>(y) * data.Stride);
        const float* in = temps + static_cast<size_t>(width) * y;
        for (int x = 0; x < width; ++x)
            row[x] = palette[temperatureEntry(in[x], min, factor, top)];
    }
    // The pixels belong to the bitmap again only after this, so it must come before any use such
    // as Save.
    bitmap->UnlockBits(&data);
    return bitmap;
}

bool ResultData::saveTemperaturePicture(int i, double min, double max) const
{
    // The palette type is the main window's at the moment of the call; the other overload takes it
    // from the caller.
    return saveTemperaturePicture(i, min, max, mainWindowOperations().getInfraredType());
}

bool ResultData::saveTemperaturePicture(int i, double min, double max, int paletteType) const
{
    int width = 0, height = 0;
    std::unique_ptr<float[]> frame(getTempData(i, &width, &height, nullptr));
    if (!frame)
        return false;
    const int type = paletteType == 0 ? 0 : 1;
    wchar_t* path = nullptr;
    bool saved = false;
    // Called from OpenMP workers: a failed allocation is a failed save.
    try {
        std::unique_ptr<Gdiplus::Bitmap> bitmap(TemperaturePicture::create(frame.get(), width, height, min, max, type));
        // The frame is no longer needed once rendered; freeing it here lowers the memory in use
        // during encoding.
        frame.reset();
        CLSID clsid;
        // The order matters: without a bitmap no path is requested, and Save runs only with both
        // path and encoder at hand.
        saved = bitmap && getFilePath(i, 1, &path) >= 0 && Graphics::GetEncoderClsid(L"image/jpeg", &clsid) >= 0 &&
                bitmap->Save(path, &clsid, nullptr) == Gdiplus::Ok;
    } catch (const std::bad_alloc&) {
        saved = false;
    }
    // `path` is declared outside the try block so that it is freed after an exception as well; it
    // is still null if getFilePath was not reached.
    delete[] path;
    return saved;
}
