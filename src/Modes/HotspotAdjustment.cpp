// Hotspot correction (mode 4): the cross layout's drawing and hit tests,
// the double click that adds, removes and restores hotspots, and the three
// display steps of the mouse wheel.
#include "HotspotAdjustment.h"

#include <vector>

#include "ControlPanel.h"
#include "CrossLayout.h"
#include "Globals.h"
#include "Graphics.h"
#include "HotspotLinker.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "PictureCache.h"
#include "PictureWindow.h"
#include "Resource.h"
#include "ResultData.h"

namespace {

// Takes the hotspot from its picture's pixels to the screen through the slot, so drawing and the
// reach test in addHotspot use the same place.
POINT shownHotspot(const CrossLayout& layout, int slot, int picture, int index)
{
    POINT h;
    result->getHotspot(picture, index, &h);
    return crossScreenPoint(layout, slot, h.x, h.y);
}

// The pens of the drawing, made once per drawing.
struct AdjustmentPens {
    HPEN white = CreatePen(PS_SOLID, 4, RGB(255, 255, 255));
    HPEN red = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    HPEN blue = CreatePen(PS_SOLID, 2, RGB(0, 0, 255));
    HPEN grey = CreatePen(PS_SOLID, 2, RGB(160, 160, 160));
    // Pens for colours without a fixed one, such as the selected hotspot's green and the dark red
    // of hot ones, made when first asked for and kept until the drawing ends.
    std::vector<std::pair<COLORREF, HPEN>> others;
    // GDI does not delete a pen that is still selected into a device context, so the drawing must
    // put its old pen back before this runs.
    ~AdjustmentPens()
    {
        for (HPEN pen : {white, red, blue, grey})
            DeleteObject(pen);
        for (auto& other : others)
            DeleteObject(other.second);
    }
    HPEN of(COLORREF colour)
    {
        if (colour == RGB(255, 0, 0))
            return red;
        if (colour == RGB(0, 0, 255))
            return blue;
        if (colour == RGB(160, 160, 160))
            return grey;
        for (auto& other : others)
            if (other.first == colour)
                return other.second;
        others.emplace_back(colour, CreatePen(PS_SOLID, 2, colour));
        return others.back().second;
    }
};

// Draws the picture with its middle at `centre`, using the bitmap's own alpha so that transparent
// corners of a turned picture leave what lies below. A picture that could not be had is skipped.
void blendPicture(HDC target, HDC source, const CachedPicture* picture, POINT centre)
{
    if (!picture || !picture->dib)
        return;
    HGDIOBJ old = SelectObject(source, picture->dib);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(target, centre.x - picture->width / 2, centre.y - picture->height / 2, picture->width,
               picture->height, source, 0, 0, picture->width, picture->height, blend);
    // A bitmap can be selected into only one device context at a time, so the cached one is
    // released as soon as it is drawn.
    SelectObject(source, old);
}

}  // namespace

// The flags are set together by changeHotspotShowMode. Drawing and editing both ask here, so a
// hidden hotspot is treated as hidden by both; an unknown type counts as hidden.
bool MainWindow::isHotspotTypeShown(int type) const
{
    switch (type) {
    case Disabled: return showDisabledHotspots;
    case Candidate: return showCandidateHotspots;
    case Enabled: return showEnabledHotspots;
    case Keypoint: return showKeypoints;
    default: return false;
    }
}

int MainWindow::getClickedPictureId(int x, int y)
{
    CrossLayout layout = currentCrossLayout();
    int slot = crossSlotAt(layout, POINT{x, y});
    return slot < 0 ? -1 : layout.slots[slot].picture;
}

bool MainWindow::checkHotspot(int x, int y)
{
    return result && crossHotspotUnder(currentCrossLayout(), *result, POINT{x, y});
}

// The answer packs picture and index into one number, to be taken apart with packedPicture and
// packedIndex once it is known not to be kNoHotspot.
int64_t MainWindow::getHotspotOnAdjustmentMode(int x, int y)
{
    return result ? crossHotspotAt(currentCrossLayout(), *result, POINT{x, y}) : kNoHotspot;
}

// Draws in two passes: first each slot's picture with its rings, then the link lines from the
// centre picture, so that no picture is painted over a line.
bool MainWindow::canvas_Main_HotspotAdjustmentUpdate()
{
    if (!result || result->getDataCount() == 0)
        return false;
    CrossLayout layout = currentCrossLayout();
    HDC dc = mainCanvas->getBackBuffer();
    AdjustmentPens pens;
    HGDIOBJ oldPen = SelectObject(dc, pens.white);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HDC source = CreateCompatibleDC(dc);
    Picdat.beginPass();
    for (int slot = 0; slot < kCrossSlots; ++slot) {
        const CrossSlot& s = layout.slots[slot];
        if (s.picture < 0)
            continue;
        wchar_t* path = nullptr;
        result->getFilePath(s.picture, 1, &path);
        // The loader captures `path` by reference, so the path is freed only after get has
        // returned. The file is loaded turned by the negative of the slot's angle, while the cache
        // is asked with the angle itself.
        const CachedPicture* picture = Picdat.get(s.picture, path, 1, s.scale, s.angle, [&]() {
            return path ? Graphics::loadBitmap(path, 1, s.scale, -s.angle) : nullptr;
        });
        delete[] path;
        blendPicture(dc, source, picture, s.centre);
        for (int j = 0; j < result->getHotspotCount(s.picture); ++j) {
            int type = result->getHotspotType(s.picture, j);
            if (!isHotspotTypeShown(type) || result->isStandIn(s.picture, j))
                continue;
            POINT p = shownHotspot(layout, slot, s.picture, j);
            int unique = result->getHotspotID(s.picture, j);
            // Temperatures exist only for a hotspot with a unique number. Without one the zeros
            // passed here have no effect, since the colour rule calls hot only what is unique.
            COLORREF colour = adjustmentRingColour(
                type, s.picture == selectedHotspotPicture && j == selectedHotspotIndex, unique >= 0,
                unique >= 0 ? result->getHotspotTemp(unique) : 0, unique >= 0 ? result->getPanelAveTemp(unique) : 0,
                thresholdTemp);
            // The same circle is drawn twice, 4 pixels wide in white and then 2 wide in colour,
            // which leaves a white rim of about one pixel on both sides of the ring.
            SelectObject(dc, pens.white);
            mainCanvas->drawCircle(p.x, p.y, 10);
            SelectObject(dc, pens.of(colour));
            mainCanvas->drawCircle(p.x, p.y, 10);
        }
    }
    Picdat.finish();
    DeleteDC(source);
    const CrossSlot& centre = layout.slots[kCrossCentre];
    // Without a linker or a centre picture the loop body never runs, and the rings stand without
    // lines.
    for (int j = 0; hotspotLinker && centre.picture >= 0 && j < result->getHotspotCount(centre.picture); ++j) {
        int group = result->getHotspotId(centre.picture, j);
        if (group == -1 || !isHotspotTypeShown(result->getHotspotType(centre.picture, j)))
            continue;
        POINT p = shownHotspot(layout, kCrossCentre, centre.picture, j);
        for (const HotspotNumber& member : (*hotspotLinker)[group]) {
            // Members in the centre picture itself, among them the hotspot the line starts from,
            // and those in pictures outside the cross have no neighbour slot and get no line.
            int slot = member.picture == centre.picture ? -1 : crossNeighbourSlotOf(layout, member.picture);
            if (slot < 0)
                continue;
            POINT q = shownHotspot(layout, slot, member.picture, member.index);
            int type = result->getHotspotType(member.picture, member.index);
            // The line takes its colour from the neighbour's hotspot, not from the one in the
            // centre picture.
            SelectObject(dc, type == Disabled ? pens.grey : type == Keypoint ? pens.blue : pens.red);
            POINT a, b;
            linkLineEnds(p, q, 10, &a, &b);
            mainCanvas->drawLine(b.x, b.y, a.x, a.y);
        }
    }
    // The old brush and pen go back before `pens` is destroyed at the end of the method.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    mainCanvas->drawId(selectedId, result->getDataCount());
    mainCanvas->drawHotspotShowMode();
    return true;
}

// A hotspot without a link group simply takes `type`. In a group every member is enabled, so that
// linked views of one spot do not disagree, and `type` is not used.
void MainWindow::restoreHotspot(int picture, int index, int type)
{
    int group = result->getHotspotId(picture, index);
    if (group == -1 || !hotspotLinker) {
        result->setHotspotType(picture, index, type);
        return;
    }
    for (const HotspotNumber& member : (*hotspotLinker)[group])
        result->enableHotspot(member.picture, member.index);
}

// The order of the tests decides what a double click means: Ctrl opens the picture in a window,
// even with Shift also down; Shift selects the picture; otherwise hotspots or links are edited.
// The branches that act clear pendingClick.
bool MainWindow::canvas_Main_HotspotAdjustmentOnDblClick()
{
    if (!result || result->getDataCount() == 0)
        return true;
    if (GetKeyState(VK_CONTROL) < 0) {
        int picture = getClickedPictureId(mouseX, mouseY);
        if (picture >= 0) {
            PictureWindow::create(this, 1, picture);
            canvasUpdate();
        }
        pendingClick = 0;
        return true;
    }
    if (GetKeyState(VK_SHIFT) < 0) {
        int picture = getClickedPictureId(mouseX, mouseY);
        if (picture >= 0 && picture != selectedId) {
            selectedId = picture;
            canvasUpdate();
        }
        pendingClick = 0;
        return true;
    }
    // With all hotspots hidden nothing is edited, as the operator could not see what changes.
    if (getHotspotShowMode() == 0)
        return true;
    pendingClick = 0;
    // A hotspot under the mouse goes before a link line, and a line before empty ground. A
    // disabled hotspot is restored with its link group; on any other, addHotspot takes away the
    // shown hotspots in reach.
    if (checkHotspot(mouseX, mouseY)) {
        int64_t found = getHotspotOnAdjustmentMode(mouseX, mouseY);
        int picture = packedPicture(found), index = packedIndex(found);
        if (found != kNoHotspot && result->isDisabledHotspot(picture, index)) {
            restoreHotspot(picture, index, Enabled);
            saveHotspotsAndLinks(false);
            PictureWindow::Windowupdate();
            canvasUpdate();
        } else {
            addHotspot(mouseX, mouseY, Enabled);
        }
    } else if (deleteLinkLineSegment(mouseX, mouseY, 10)) {
        canvasUpdate();
    } else {
        // Alt makes the new point a keypoint.
        addHotspot(mouseX, mouseY, GetKeyState(VK_MENU) < 0 ? Keypoint : Enabled);
    }
    return true;
}

// Does one of three things at the clicked place: removes the shown hotspots in reach; if there are
// none, brings back the hidden ones in reach; if there are none of those either, adds a new
// hotspot of `type`. Outside the pictures, or without a linker, it only redraws.
void MainWindow::addHotspot(int x, int y, int type)
{
    CrossLayout layout = currentCrossLayout();
    POINT at{x, y};
    int slot = result && hotspotLinker ? crossSlotAt(layout, at) : -1;
    if (slot < 0) {
        PictureWindow::Windowupdate();
        canvasUpdate();
        return;
    }
    int picture = layout.slots[slot].picture;
    std::vector<int> hidden;
    bool removed = false;
    // Counts down so that a removal cannot shift the indices still to be visited. The indices
    // gathered in `hidden` are used only when nothing was removed, so they still hold then.
    for (int j = result->getHotspotCount(picture) - 1; j >= 0; --j) {
        POINT p = shownHotspot(layout, slot, picture, j);
        double dx = p.x - x, dy = p.y - y;
        // Compares squared distances; a hotspot exactly kHotspotReach away is already out of
        // reach.
        if (dx * dx + dy * dy >= kHotspotReach * kHotspotReach || result->isStandIn(picture, j))
            continue;
        if (!isHotspotTypeShown(result->getHotspotType(picture, j))) {
            hidden.push_back(j);
            continue;
        }
        removeHotspot(picture, j);
        removed = true;
    }
    if (removed) {
        selectHotspot(-1, -1);
    } else if (!hidden.empty()) {
        // A disabled hotspot comes back with its whole group, a candidate is confirmed alone, and
        // a hidden hotspot of another type stays as it is.
        for (int j : hidden) {
            if (result->isDisabledHotspot(picture, j))
                restoreHotspot(picture, j, Enabled);
            else if (result->isHotspotCandidate(picture, j))
                result->enableHotspot(picture, j);
        }
        selectHotspot(-1, -1);
    } else if (isHotspotTypeShown(type)) {
        POINT p = crossPicturePoint(layout, slot, at);
        // A point on the footprint's rim may truncate one pixel outside the frame.
        p.x = p.x < 0 ? 0 : p.x >= layout.width ? layout.width - 1 : p.x;
        // For a frame 512 high, a point at 512 becomes 511 and one at -1 becomes 0.
        p.y = p.y < 0 ? 0 : p.y >= layout.height ? layout.height - 1 : p.y;
        result->addHotspot(picture, p.x, p.y, type);
    } else {
        selectHotspot(-1, -1);
    }
    hotspotChanged = true;
    // Runs after each of the branches above; the argument tells whether hotspots were removed.
    saveHotspotsAndLinks(removed);
    PictureWindow::Windowupdate();
    canvasUpdate();
}

// Turns the step into the four display flags: mode 1 shows enabled hotspots and keypoints, mode 2
// adds candidates and disabled ones, mode 0 shows none.
void MainWindow::changeHotspotShowMode(int steps)
{
    int shown = nextHotspotShowMode(getHotspotShowMode(), steps);
    showEnabledHotspots = shown != 0;
    showKeypoints = shown != 0;
    showCandidateHotspots = shown == 2;
    showDisabledHotspots = shown == 2;
    if (result && selectedId != -1) {
        // Linked candidates are confirmed by their link.
        bool changed = false;
        // Goes through the hotspots of all pictures, not just the selected one, and the file is
        // written only if at least one candidate was confirmed.
        for (int i = 0; i < result->getDataCount(); ++i)
            for (int j = 0; j < result->getHotspotCount(i); ++j)
                if (result->isHotspotCandidate(i, j) && result->getHotspotId(i, j) != -1) {
                    result->enableHotspot(i, j);
                    changed = true;
                }
        if (changed && !result->saveHotspot())
            reportSaveFailures({result->getHotspotFileName()});
    }
    int text = shown == 0 ? 607 : shown == 1 ? 608 : 609;
    if (controlPanel) {
        controlPanel->setNavigatorText(Resource::getString(text));
        canvasUpdate();
    }
}
