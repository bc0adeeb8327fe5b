// The overview composites of the report and of the management-number
// workbook, and the job that draws the report's pair.
#include "OverviewComposites.h"

#include <windows.h>
#include <gdiplus.h>

#include <omp.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "FileUtil.h"
#include "Globals.h"
#include "Graphics.h"
#include "HotspotCircleStamp.h"
#include "MainWindow.h"
#include "PanelData.h"
#include "ProgressBar.h"
#include "ResultData.h"

namespace {

// GDI+ keeps a bitmap's size in bytes in a 32-bit integer.
constexpr double kMaxCanvasBytes = 2147483647.0;

const wchar_t kBlockFontFace[] = L"Meiryo UI";

}  // namespace

// Both sides are scaled to pixels and cut down to whole ones, so 100.27 by 50 metres gives 1002 by
// 500. At four bytes a pixel the largest square that passes is 23170 pixels a side. Callers test
// the width alone, which works because both sides become zero together.
CompositeSize compositeCanvasSize(double minX, double minY, double maxX, double maxY)
{
    const double width = std::trunc((maxX - minX) * kCompositeScale);
    const double height = std::trunc((maxY - minY) * kCompositeScale);
    // Written as negated comparisons so that a side that is not a number is refused too. The
    // product is taken in double, where it cannot overflow before it is compared.
    if (!(width >= 1) || !(height >= 1) || width * height * 4 > kMaxCanvasBytes)
        return CompositeSize{0, 0};
    return CompositeSize{static_cast<int>(width), static_cast<int>(height)};
}

// Has no byte limit, because the whole canvas is never allocated here, just one tile at a time.
// The limit per side keeps the casts to int, and the rounding up in tileCount, within 32 bits.
CompositeSize compositeTiledSize(double minX, double minY, double maxX, double maxY)
{
    const double width = std::trunc((maxX - minX) * kCompositeScale);
    const double height = std::trunc((maxY - minY) * kCompositeScale);
    if (!(width >= 1) || !(height >= 1) || width > 1e8 || height > 1e8)
        return CompositeSize{0, 0};
    return CompositeSize{static_cast<int>(width), static_cast<int>(height)};
}

std::wstring compositeTileName(int type, int row, int column)
{
    // Rows and columns are counted from 1 in the name and padded to at least two digits, so row
    // index 9 gives 10 and index 99 gives 100.
    wchar_t name[64];
    swprintf(name, 64, L"\\%ls_%02dx%02d.png", type == 0 ? L"visible" : L"infrared", row + 1, column + 1);
    return name;
}

int hotspotCircleDiameter(int height)
{
    // Real division: a canvas 1500 pixels high gets circles of 15.
    const double d = height / 1000.0 * 10;
    // The fraction is dropped after the division, so 1250 pixels give 12. Canvases of 800 pixels
    // or less get the minimum of 8, which keeps the circles visible.
    return static_cast<int>(d > 8 ? d : 8);
}

// The steps before the selected picture are unchanged, the later ones move up by one, and the last
// step takes the selected one. With 5 pictures and 2 selected the order is 0, 1, 3, 4, 2. A
// selection out of range leaves the list order.
int compositeDrawOrder(int step, int count, int selected)
{
    if (selected < 0 || selected >= count)
        return step;
    if (step == count - 1)
        return selected;
    return step >= selected ? step + 1 : step;
}

double compositePictureRatio(double ratio)
{
    // Testing for the accepted range, not for the refused one, lets a value that is not a number
    // fall through to 1.
    return ratio >= 0 && ratio <= 10 ? ratio : 1;
}

// Two percent of the canvas height, at least 10: a canvas of 1500 pixels gives 30, and one of 500
// or less gives 10.
int blockNameFontHeight(int height)
{
    const double h = 20.0 * height / 1000;
    return static_cast<int>(h > 10 ? h : 10);
}

namespace {

using BitmapPtr = std::unique_ptr<Gdiplus::Bitmap>;

// A transparent black canvas of the whole data area; null when the area is
// empty or the bitmap cannot be had.
BitmapPtr compositeCanvas(CompositeSize* size)
{
    double minX, minY, maxX, maxY;
    // Uses the global result without a test, so the caller must have checked it.
    result->getDataAreaSize2(&minX, &minY, &maxX, &maxY);
    *size = compositeCanvasSize(minX, minY, maxX, maxY);
    if (size->width <= 0)
        return nullptr;
    try {
        BitmapPtr canvas(new Gdiplus::Bitmap(size->width, size->height, PixelFormat32bppARGB));
        // GDI+ reports a failed allocation of the pixels through the status and not by an
        // exception, so the status has to be read before the bitmap is used.
        if (canvas->GetLastStatus() != Gdiplus::Ok)
            return nullptr;
        Gdiplus::Graphics graphics(canvas.get());
        if (graphics.Clear(Gdiplus::Color(0, 0, 0, 0)) != Gdiplus::Ok)
            return nullptr;
        return canvas;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Canvas positions on the composite from the data area computed once:
// ResultData::gpsPosToPixel goes over every picture for each point it maps.
class CompositeArea {
public:
    // The area is read once here, so the object must be made after the result is loaded and used
    // only while its pictures and positions stay the same.
    CompositeArea() { result->getDataAreaSize2(&minX_, &minY_, &maxX_, &maxY_); }
    // The same pixel as gpsPosToPixel(x, y, &px, &py, kCompositeScale).
    POINT pixel(double x, double y) const
    {
        // The plane's y grows northwards and the canvas's downwards, so y is measured from the top
        // edge. With minX 100, minY 10 and maxY 60, the point (103.27, 57.5) lands on pixel (32,
        // 25). Floor also sends points just outside the area to -1, where truncation would put
        // them on 0.
        return POINT{static_cast<LONG>(std::floor((x - minX_) * kCompositeScale)),
                     static_cast<LONG>(std::floor(((maxY_ - minY_) - (y - minY_)) * kCompositeScale))};
    }
    // The same pixel as gpsPosToPixel(i, &px, &py, kCompositeScale).
    POINT picturePixel(int i) const
    {
        // An index out of range, or a list of fewer than two pictures, gives the corner pixel
        // without asking for a position.
        if (i < 0 || i >= result->getDataCount() || result->getDataCount() < 2)
            return POINT{0, 0};
        InternalPositionInfo position;
        result->getPosition(i, &position);
        return pixel(position.x, position.y);
    }

private:
    double minX_, minY_, maxX_, maxY_;
};

// Picture i of `type` scaled to the composite and turned; null when it
// cannot be read.
BitmapPtr compositePicture(int i, int type)
{
    wchar_t* path = nullptr;
    // The path comes back as an array that this function owns and has to release with delete[]; it
    // stays null when there is no file to load.
    result->getFilePath(i, type, &path);
    if (!path)
        return nullptr;
    MainWindow* window = MainWindow::getInstance();
    const double ratio = compositePictureRatio(window->getPictureRatio(i, kCompositeScale));
    BitmapPtr bitmap(loadBitmap(path, ratio, -window->getDirection(i), type));
    delete[] path;
    return bitmap;
}

void drawPicture(Gdiplus::Graphics& graphics, const CompositeArea& area, int i, Gdiplus::Bitmap* picture)
{
    if (!picture)
        return;
    // The picture is centred on its position: 41 pixels wide at x 100, it starts at 80. The size
    // is passed explicitly because GDI+ would otherwise scale the picture by the resolution stored
    // in it.
    const POINT p = area.picturePixel(i);
    const int w = static_cast<int>(picture->GetWidth());
    const int h = static_cast<int>(picture->GetHeight());
    graphics.DrawImage(picture, p.x - w / 2, p.y - h / 2, w, h);
}

// Draws the pictures in the order of `compositeDrawOrder`. Loading, scaling
// and turning take nearly all the time, so a batch of pictures is prepared
// side by side and then drawn one by one in that order; a batch of a few per
// thread keeps the threads busy while only that batch is held in memory.
void drawPictures(Gdiplus::Graphics& graphics, const CompositeArea& area, int type, int selected)
{
    const int count = result->getDataCount();
    // With 8 threads a batch is 32 pictures, so 70 pictures are handled as 32, 32 and 6. Raising
    // the factor raises the peak memory by the same proportion.
    const int batch = 4 * std::max(1, omp_get_max_threads());
    std::vector<BitmapPtr> prepared(static_cast<size_t>(std::min(batch, std::max(count, 0))));
    for (int first = 0; first < count; first += batch) {
        const int size = std::min(batch, count - first);
#pragma omp parallel for schedule(dynamic)
        // Each iteration writes only its own slot, so the threads need no lock. The dynamic
        // schedule hands out pictures one by one, as their loading times differ.
        for (int k = 0; k < size; ++k) {
            try {
                prepared[k] = compositePicture(compositeDrawOrder(first + k, count, selected), type);
            } catch (...) {
                prepared[k].reset();
            }
        }
        // Drawing stays on one thread because a Graphics object cannot be used by two at once, and
        // because later pictures cover earlier ones. Each bitmap is freed as soon as it is drawn,
        // before the next batch is loaded.
        for (int k = 0; k < size; ++k) {
            drawPicture(graphics, area, compositeDrawOrder(first + k, count, selected), prepared[k].get());
            prepared[k].reset();
        }
    }
}

// False when a circle could not be drawn.
bool drawHotspotCircles(Gdiplus::Graphics& graphics, const CompositeArea& area, int height)
{
    const int d = hotspotCircleDiameter(height);
    // The stamp is built once for the diameter and reused for every hotspot; subtracting half the
    // diameter below centres it on the hotspot's pixel.
    const HotspotCircleStamp circle(d);
    for (int k = 0; k < result->getAllHotspotCount(); ++k) {
        Vector2D position = result->getAllHotspotPos(k);
        const POINT p = area.pixel(position.x, position.y);
        if (!circle.draw(graphics, static_cast<int>(p.x) - d / 2, static_cast<int>(p.y) - d / 2))
            return false;
    }
    return true;
}

bool savePng(Gdiplus::Bitmap* canvas, const std::wstring& path)
{
    CLSID png;
    if (path.empty() || Graphics::GetEncoderClsid(L"image/png", &png) < 0)
        return false;
    return canvas->Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

// The outlines and names of the panel blocks. GDI drawing on a 32-bit
// bitmap leaves its alpha at 0, which the PNG keeps as transparent, so they
// are drawn with GDI+ in the pens and font the blocks are specified with;
// the names are measured with GDI in that font.
void drawPanelBlocks(Gdiplus::Graphics& graphics, const CompositeArea& area, int height)
{
    // The negative height asks for the character height without the internal leading, where a
    // positive one would mean the whole cell.
    HFONT font = CreateFontW(-blockNameFontHeight(height), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kBlockFontFace);
    HDC measure = CreateCompatibleDC(nullptr);
    // DrawTextW measures with the font selected in the device context. The previous one is kept
    // because it must be put back before the new font can be deleted.
    HGDIOBJ previousFont = SelectObject(measure, font);
    std::unique_ptr<Gdiplus::Font> nameFont(new Gdiplus::Font(measure, font));
    // GDI+ takes only TrueType fonts from GDI. If the conversion fails, the names are drawn in the
    // generic sans serif at the same pixel height.
    if (nameFont->GetLastStatus() != Gdiplus::Ok)
        nameFont.reset(new Gdiplus::Font(Gdiplus::FontFamily::GenericSansSerif(),
                                         static_cast<Gdiplus::REAL>(blockNameFontHeight(height)), Gdiplus::FontStyleRegular,
                                         Gdiplus::UnitPixel));
    // The wide white pen is drawn first and the thin black one over it, which leaves a black line
    // with a white edge that shows on dark and light pictures.
    Gdiplus::Pen white(Gdiplus::Color(255, 255, 255, 255), 3.0f);
    Gdiplus::Pen black(Gdiplus::Color(255, 0, 0, 0), 1.0f);
    Gdiplus::SolidBrush whiteText(Gdiplus::Color(255, 255, 255, 255));
    Gdiplus::SolidBrush nameText(Gdiplus::Color(255, 192, 0, 64));
    // The typographic format leaves out the margin GDI+ normally adds around text, so the names
    // stay close to the box measured with GDI.
    Gdiplus::StringFormat format(Gdiplus::StringFormat::GenericTypographic());
    format.SetFormatFlags(format.GetFormatFlags() | Gdiplus::StringFormatFlagsNoWrap);
    Gdiplus::TextRenderingHint previousHint = graphics.GetTextRenderingHint();
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintSingleBitPerPixelGridFit);

    for (int b = 0; b < panelData->getPanelNameCountMax(); ++b) {
        Gdiplus::Point corners[4];
        double cx = 0, cy = 0;
        for (int k = 0; k < 4; ++k) {
            Vector2D corner = panelData->getPoint(b, k);
            const POINT p = area.pixel(corner.x, corner.y);
            corners[k] = Gdiplus::Point(p.x, p.y);
            // The name is centred on the mean of the four corners, summed in metres and turned
            // into a pixel once, so the rounding of the corners does not add up.
            cx += corner.x / 4;
            cy += corner.y / 4;
        }
        graphics.DrawPolygon(&white, corners, 4);
        graphics.DrawPolygon(&black, corners, 4);

        const wchar_t* name = panelData->getPanelName(b);
        const int length = static_cast<int>(wcslen(name));
        if (!length)
            continue;
        RECT box{0, 0, 0, 0};
        // DT_CALCRECT only sizes the box and draws nothing. DT_NOPREFIX keeps an ampersand in a
        // name as an ordinary character.
        DrawTextW(measure, name, length, &box, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
        const POINT centre = area.pixel(cx, cy);
        const int left = static_cast<int>(centre.x) - (box.right - box.left) / 2;
        const int top = static_cast<int>(centre.y) - (box.bottom - box.top) / 2;
        // Nine white copies, shifted by up to one pixel each way, form a white rim around the
        // coloured name drawn last.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                graphics.DrawString(name, length, nameFont.get(),
                                    Gdiplus::PointF(static_cast<Gdiplus::REAL>(left + dx), static_cast<Gdiplus::REAL>(top + dy)),
                                    &format, &whiteText);
        graphics.DrawString(name, length, nameFont.get(),
                            Gdiplus::PointF(static_cast<Gdiplus::REAL>(left), static_cast<Gdiplus::REAL>(top)), &format,
                            &nameText);
    }

    graphics.SetTextRenderingHint(previousHint);
    nameFont.reset();
    // The order matters: a font that is still selected into a device context cannot be deleted.
    SelectObject(measure, previousFont);
    DeleteDC(measure);
    DeleteObject(font);
}

// Draws the composite of `type`, picture `selected` (-1 none) last, and
// saves it; false when nothing could be written.
bool saveComposite(const std::wstring& path, int type, int selected, bool withBlocks)
{
    if (!result)
        return false;
    CompositeSize size;
    BitmapPtr canvas = compositeCanvas(&size);
    if (!canvas)
        return false;
    // A folder without visible pictures has no visible composite to show.
    if (withBlocks && type == 0 && !result->hasVisible()) {
        // Rows come first in a cv::Mat, so this is a black picture 1600 wide and 1200 high. It is
        // reached only when the data area gave a canvas, so an empty area still fails.
        cv::Mat black(1200, 1600, CV_8UC3, cv::Scalar(0, 0, 0));
        return Graphics::saveCVImage(path.c_str(), black);
    }
    {
        // The block ends the Graphics object before the canvas is saved. Within it the order sets
        // what lies on top: pictures, then blocks, then circles. A circle that fails abandons the
        // composite without writing a file.
        Gdiplus::Graphics graphics(canvas.get());
        const CompositeArea area;
        drawPictures(graphics, area, type, selected);
        if (withBlocks && panelData)
            drawPanelBlocks(graphics, area, size.height);
        if (!drawHotspotCircles(graphics, area, size.height))
            return false;
    }
    return savePng(canvas.get(), path);
}

std::wstring copiedPath(const wchar_t* path)
{
    // Null becomes an empty path, which savePng refuses.
    return path ? path : L"";
}

}  // namespace

bool MainWindow::saveWholePicture(const wchar_t* path, int type)
{
    try {
        return saveComposite(copiedPath(path), type, -1, false);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool MainWindow::saveWholePictureWithPanelData(const wchar_t* path, int type)
{
    try {
        // The selected picture is drawn last, so its neighbours do not cover it.
        return saveComposite(copiedPath(path), type, getSelectedId(), true);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

namespace {

int tileCount(int pixels)
{
    // Rounds up, so 5000 pixels need one tile and 5001 need two.
    return (pixels + kCompositeTileSide - 1) / kCompositeTileSide;
}

}  // namespace

bool MainWindow::saveWholePictureSplit(int type, const wchar_t* path, const RECT* rect)
{
    if (!result || !path || !rect || rect->right < rect->left || rect->bottom < rect->top)
        return false;
    const std::wstring target = path;
    // The right and bottom of the rectangle are its last pixels, not one past them, hence the
    // added 1: 0 to 4999 is 5000 wide.
    const int width = rect->right - rect->left + 1, height = rect->bottom - rect->top + 1;
    try {
        BitmapPtr canvas(new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB));
        if (canvas->GetLastStatus() != Gdiplus::Ok)
            return false;
        Gdiplus::Graphics graphics(canvas.get());
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        const int count = result->getDataCount();
        // Pictures are prepared side by side and drawn one at a time, in
        // list order where they overlap only by chance of finishing first.
#pragma omp parallel for schedule(dynamic)
        for (int i = 0; i < count; ++i) {
            try {
                BitmapPtr picture = compositePicture(i, type);
                if (!picture)
                    continue;
                int px, py;
                result->gpsPosToPixel(i, &px, &py, kCompositeScale);
                const int w = static_cast<int>(picture->GetWidth()), h = static_cast<int>(picture->GetHeight());
                const int left = px - w / 2, top = py - h / 2;
                // Skips pictures that miss the tile. The picture's end is one past its last pixel,
                // so for a tile from 5000 a picture at 4900 that is 100 wide is left out.
                if (left > rect->right || top > rect->bottom || left + w <= rect->left || top + h <= rect->top)
                    continue;
#pragma omp critical(compositeTile)
                // One thread draws at a time, and the tile's corner is subtracted to turn
                // composite pixels into tile pixels.
                graphics.DrawImage(picture.get(), left - rect->left, top - rect->top, w, h);
            } catch (...) {
            }
        }
        return savePng(canvas.get(), target);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool MainWindow::saveWholePictureSplit(int* progress)
{
    if (!result)
        return false;
    double minX, minY, maxX, maxY;
    result->getDataAreaSize2(&minX, &minY, &maxX, &maxY);
    const CompositeSize size = compositeTiledSize(minX, minY, maxX, maxY);
    if (size.width <= 0)
        return false;
    const int width = size.width, height = size.height;
    const int rows = tileCount(height), columns = tileCount(width);
    const std::wstring folder = copiedPath(result->getDataPath());
    bool written = true;
    int done = 0;
    for (int type : {0, 1})
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const std::wstring path = folder + compositeTileName(type, row, column);
                // The last row and column are cut at the canvas edge: for a width of 12000 the
                // third column runs from 10000 to 11999.
                RECT tile{column * kCompositeTileSide, row * kCompositeTileSide,
                          std::min((column + 1) * kCompositeTileSide, width) - 1,
                          std::min((row + 1) * kCompositeTileSide, height) - 1};
                // A tile whose file exists is kept, so a repeated call draws just the missing
                // ones. The call stands before the && so that one failed tile does not stop the
                // rest.
                if (!existFile(path.c_str()))
                    written = saveWholePictureSplit(type, path.c_str(), &tile) && written;
                ++done;
                if (progress)
                    *progress = done * 100 / (2 * rows * columns);
            }
    if (progress)
        *progress = 100;
    return written;
}

namespace {

// Carries the failed paths from the job back to its caller. It reaches run through the data
// pointer, so it must outlive the job. A failed visible composite does not keep the infrared one
// from being tried, and run returns 0 either way.
struct Composites {
    std::vector<std::wstring> failed;
    static unsigned long run(ProgressBar::Parameters* parameters)
    {
        auto* composites = static_cast<Composites*>(parameters->data);
        MainWindow* window = MainWindow::getInstance();
        for (int type : {0, 1}) {
            std::wstring path = copiedPath(result->getWholePictureFileName(type == 1));
            if (!window->saveWholePicture(path.c_str(), type))
                composites->failed.push_back(path);
            parameters->progress = type == 0 ? 50 : 100;
        }
        return 0;
    }
};

}  // namespace

INT_PTR MainWindow::createWholePicturesReport()
{
    Composites composites;
    return result ? ProgressBar::create(this, ProgressKind::WholePictures, Composites::run, nullptr, &composites)
                  : ProgressBar::kFailed;
}

bool MainWindow::saveWholePictures(std::vector<std::wstring>* failed)
{
    Composites composites;
    INT_PTR ended = result ? ProgressBar::create(this, ProgressKind::WholePictures, Composites::run, nullptr, &composites)
                           : ProgressBar::kFailed;
    // A job that failed before it noted a path still reports one file, so the caller's list is not
    // empty after a failure.
    if (ended == ProgressBar::kFailed && composites.failed.empty())
        composites.failed.push_back(result ? copiedPath(result->getWholePictureFileName(false)) : L"visible.png");
    if (failed)
        failed->insert(failed->end(), composites.failed.begin(), composites.failed.end());
    // Both tests are needed, because run ends normally even when a composite could not be saved.
    return ended != ProgressBar::kFailed && composites.failed.empty();
}
