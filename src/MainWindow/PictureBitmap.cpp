// A picture file prepared for the main canvas: the visible picture cut to
// what the infrared frame sees, scaled to the canvas and turned.
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "Globals.h"
#include "Graphics.h"
#include "MainWindow.h"
#include "ResultData.h"
#include "ViewMath.h"

namespace {

constexpr int kVisibleWidth = 1600;
constexpr int kVisibleHeight = 1200;
// Crops beyond this many pixels a side are no crop the camera settings mean.
constexpr double kMaxCropSide = 16 * kVisibleWidth;

cv::Mat visibleCutOut(const wchar_t* path, double* ratio)
{
    cv::Mat picture = Graphics::loadCVImage(path);
    if (picture.empty())
        return picture;
    if (picture.cols != kVisibleWidth || picture.rows != kVisibleHeight)
        cv::resize(picture, picture, cv::Size(kVisibleWidth, kVisibleHeight), 0, 0, cv::INTER_NEAREST);
    double ratioX = 1, ratioY = 1, offsetX = 0, offsetY = 0;
    if (result) {
        result->getCameraRatio(&ratioY, &ratioX);
        result->getCameraOffset(&offsetX, &offsetY);
    }
    double mean = (ratioX + ratioY) / 2;
    int iw = result ? result->getInfraredWidth() : 0;
    int ih = result ? result->getInfraredHeight() : 0;
    // A crop setting of no size, or of none at all, shows no visible picture.
    if (!(ratioX > 0) || !(ratioY > 0) || !(mean > 0) || !std::isfinite(offsetX) || !std::isfinite(offsetY) ||
        iw * ratioX > kMaxCropSide || ih * ratioY > kMaxCropSide || std::fabs(offsetX) > kMaxCropSide ||
        std::fabs(offsetY) > kMaxCropSide)
        return cv::Mat();
    VisibleCrop crop = visibleCrop(iw, ih, ratioX, ratioY, offsetX, offsetY);
    if (crop.width <= 0 || crop.height <= 0)
        return cv::Mat();
    // The crop copied out of the picture, black where it reaches beyond it
    // (copied in memory: a bitmap round trip through GDI+ cost more than
    // decoding the picture).
    cv::Mat out = cv::Mat::zeros(crop.height, crop.width, CV_8UC3);
    const cv::Rect inside =
        cv::Rect(crop.left, crop.top, crop.width, crop.height) & cv::Rect(0, 0, picture.cols, picture.rows);
    if (!inside.empty())
        picture(inside).copyTo(out(inside - cv::Point(crop.left, crop.top)));
    *ratio = *ratio / mean;
    return out;
}

}  // namespace

VisibleCrop visibleCrop(int infraredWidth, int infraredHeight, double ratioX, double ratioY, double offsetX,
                        double offsetY)
{
    VisibleCrop crop;
    crop.width = static_cast<int>(std::trunc(infraredWidth * ratioX));
    crop.height = static_cast<int>(std::trunc(infraredHeight * ratioY));
    crop.left = static_cast<int>(std::trunc((kVisibleWidth - crop.width) / 2 + offsetX));
    crop.top = static_cast<int>(std::trunc((kVisibleHeight - crop.height) / 2 - offsetY));
    return crop;
}

double preparedPictureRatio(double ratio)
{
    if (!(ratio >= 0))
        return 1;
    return ratio > kMaxPreparedRatio ? kMaxPreparedRatio : ratio;
}

Gdiplus::Bitmap* loadBitmap(const wchar_t* path, double ratio, double angle, int type)
{
    if (!path)
        return nullptr;
    try {
        ratio = preparedPictureRatio(ratio);
        cv::Mat picture;
        if (type != 0) {
            Gdiplus::Bitmap file(path);
            if (file.GetLastStatus() != Gdiplus::Ok)
                return nullptr;
            picture = Graphics::toCVMatrix(&file);
        } else {
            picture = visibleCutOut(path, &ratio);
        }
        if (picture.empty())
            return nullptr;
        if (ratio != 1) {
            double columns = std::trunc(picture.cols * ratio);
            double rows = std::trunc(picture.rows * ratio);
            cv::Size size(columns < 1 ? 1 : static_cast<int>(columns), rows < 1 ? 1 : static_cast<int>(rows));
            cv::resize(picture, picture, size, 0, 0, cv::INTER_LINEAR);
        }
        Gdiplus::Bitmap* bitmap = Graphics::toBitmap(&picture);
        if (bitmap && angle != 0) {
            Gdiplus::Bitmap* turned = Graphics::rotateBitmap(bitmap, angle);
            delete bitmap;
            bitmap = turned;
        }
        return bitmap;
    } catch (const cv::Exception&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
