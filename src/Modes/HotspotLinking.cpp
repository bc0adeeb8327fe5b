// Hotspot linking in hotspot correction: a link started by a click on one
// picture and finished by a click on another, the rubber band between, the
// review of the two pictures' candidates after a link, and the removal of a
// link by a double click on its line.
#include <cmath>
#include <string>

#include "ControlPanel.h"
#include "CrossLayout.h"
#include "Globals.h"
#include "HotspotAdjustment.h"
#include "HotspotLinker.h"
#include "MainCanvas.h"
#include "MainWindow.h"
#include "PictureWindow.h"
#include "ProgressBar.h"
#include "ResultData.h"

namespace {

// A drawn link line closer than this to the point is the one meant.
const double kLineReach = 4;

// Saves the links alone, so it suits changes that left the hotspots as they were; a failed save is
// reported to the user with its path.
void saveLinks(MainWindow* window)
{
    std::wstring path = result->getHotspotLinkFileName();
    if (!hotspotLinker->saveTo(path.c_str()))
        window->reportSaveFailures({path});
}

void invalidateCanvas(MainWindow* window)
{
    InvalidateRect(window->getMainCanvas()->getHandle(), nullptr, FALSE);
}

// The type a hotspot added opposite one of `type` gets: at least Enabled.
int raisedType(int type)
{
    return type == Disabled || type == Candidate ? Enabled : type;
}

// Adds a hotspot of `type` at canvas point p through the editing rule;
// the new hotspot, or none when nothing was added.
HotspotNumber addedAt(MainWindow* window, POINT p, int type)
{
    // The count taken before the add shows whether the editing rule accepted the point. With 5
    // hotspots before, a count of 6 means the new one has index 5; an unchanged count means
    // nothing was added.
    int picture = window->getClickedPictureId(p.x, p.y);
    int before = picture >= 0 ? result->getHotspotCount(picture) : 0;
    window->addHotspot(p.x, p.y, type);
    if (picture < 0 || result->getHotspotCount(picture) != before + 1)
        return HotspotNumber{-1, -1};
    return HotspotNumber{picture, before};
}

HotspotNumber unpacked(int64_t packed)
{
    // The packed "none" becomes picture -1, so callers need only test picture >= 0.
    if (packed == kNoHotspot)
        return HotspotNumber{-1, -1};
    return HotspotNumber{packedPicture(packed), packedIndex(packed)};
}

// The candidates of picture x after x's hotspot hx was linked with hy:
// linked ones are confirmed; an unlinked one that y's frame should show
// but does not becomes a deletion candidate. True when one changed.
bool reviewCandidates(HotspotNumber hx, HotspotNumber hy)
{
    bool changed = false;
    for (int c = 0; c < result->getHotspotCount(hx.picture); ++c) {
        if (!result->isHotspotCandidate(hx.picture, c))
            continue;
        // Any link confirms the candidate, not just the one to hy. The end linked a moment ago is
        // therefore confirmed here too, if it was a candidate.
        if (result->getHotspotId(hx.picture, c) != -1) {
            result->enableHotspot(hx.picture, c);
            changed = true;
        } else if (carriedCandidateInside(*result, hx, hy, c)) {
            result->disableHotspot(hx.picture, c);
            changed = true;
        }
    }
    return changed;
}

// Moves `from` `distance` pixels towards `to`.
POINT pulledTowards(POINT from, POINT to, double distance)
{
    double dx = to.x - from.x, dy = to.y - from.y;
    double length = std::sqrt(dx * dx + dy * dy);
    // Equal points have no direction, and the division below would be by zero.
    if (length == 0)
        return from;
    // From (0, 0) towards (30, 40) by 10 pixels: the length is 50, so the result is (6, 8).
    return POINT{static_cast<LONG>(std::trunc(from.x + dx * distance / length)),
                 static_cast<LONG>(std::trunc(from.y + dy * distance / length))};
}

}  // namespace

// Works as a two-step state held in pendingClick. The first click on a picture stores its point in
// dragX and dragY and sets 1; the next click hands both points to addLink, which sets it back to
// 0. False comes back only when there are no data to work on.
bool MainWindow::canvas_Main_HotspotAdjustmentOnClick()
{
    if (!result || result->getDataCount() == 0)
        return false;
    invalidateCanvas(this);
    // With the hotspots hidden the click counts as handled but starts no link.
    if (getHotspotShowMode() == 0)
        return true;
    if (pendingClick == 1) {
        addLink();
        // Asked for whether or not a link was made, so that the rubber band disappears in both
        // cases.
        invalidateCanvas(this);
        return true;
    }
    if (getClickedPictureId(mouseX, mouseY) >= 0) {
        pendingClick = 1;
        dragX = mouseX;
        dragY = mouseY;
    } else {
        pendingClick = 0;
    }
    return true;
}

void MainWindow::canvas_Main_HotspotAdjustmentProc(HWND canvas, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    // Each move repaints the canvas so that the band follows the pointer; FALSE leaves the
    // background unerased.
    case WM_MOUSEMOVE:
        InvalidateRect(canvas, nullptr, FALSE);
        break;
    case WM_RBUTTONDOWN:
        if (getHotspotShowMode() != 0) {
            // The right button gives up a link that was started but not finished.
            pendingClick = 0;
            canvasUpdate();
        }
        break;
    case WM_PAINT:
        canvas_Main_HotspotAdjustmentOnPaint();
        break;
    default:
        break;
    }
}

void MainWindow::canvas_Main_HotspotAdjustmentOnPaint()
{
    HWND canvas = mainCanvas->getHandle();
    PAINTSTRUCT paint;
    // BeginPaint and EndPaint must pair on every path, band or no band: they validate the window,
    // and without that WM_PAINT would keep coming.
    HDC dc = BeginPaint(canvas, &paint);
    // The picture goes first, since the band is drawn over it.
    mainCanvas->transfer(dc);
    // A job's worker may be changing the hotspot lists the band reads.
    if (pendingClick == 1 && getHotspotShowMode() != 0 && result && !ProgressBar::isRunning()) {
        CrossLayout layout = currentCrossLayout();
        // The ends snap only to hotspots of the types now shown.
        auto shown = [this](int type) { return isHotspotTypeShown(type); };
        POINT s{dragX, dragY}, e{mouseX, mouseY};
        HotspotNumber hs = unpacked(crossHotspotAt(layout, *result, s, shown));
        HotspotNumber he = unpacked(crossHotspotAt(layout, *result, e, shown));
        bool onS = hs.picture >= 0;
        // The moving end does not snap to another hotspot of the start's own picture, as a link
        // needs two pictures. The start hotspot itself is let through, which gives a band of no
        // length while the pointer rests on it.
        bool onE = he.picture >= 0 && (!onS || he.picture != hs.picture || he.index == hs.index);
        auto position = [&](HotspotNumber h) {
            int slot = h.picture == layout.slots[kCrossCentre].picture ? kCrossCentre
                                                                        : crossNeighbourSlotOf(layout, h.picture);
            POINT p;
            result->getHotspot(h.picture, h.index, &p);
            return crossScreenPoint(layout, slot, p.x, p.y);
        };
        if (onS)
            s = position(hs);
        if (onE)
            e = position(he);
        // Both ends are worked out from the unshortened s and e, hence the separate variables. A
        // snapped end stops kHotspotReach pixels short of its hotspot; a free end stays at the
        // mouse point.
        POINT from = onS ? pulledTowards(s, e, kHotspotReach) : s;
        POINT to = onE ? pulledTowards(e, s, kHotspotReach) : e;
        // Light red once either end holds a hotspot, light green while both are free.
        HPEN pen = CreatePen(PS_SOLID, 2, onS || onE ? RGB(255, 128, 128) : RGB(128, 255, 128));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, from.x, from.y, nullptr);
        LineTo(dc, to.x, to.y);
        // The old pen is selected back first, because GDI must not delete a pen still selected
        // into a device context.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    EndPaint(canvas, &paint);
}

// Resolves the two clicks to hotspots, adds the one or two that are missing, links them, reviews
// the candidates of both pictures and saves. True only when the link was made.
bool MainWindow::addLink()
{
    // Cleared before any test, so that every early return also ends the pending link.
    pendingClick = 0;
    if (!result || !hotspotLinker)
        return false;
    POINT s{dragX, dragY}, e{mouseX, mouseY};
    int a = getClickedPictureId(e.x, e.y);
    int f = getClickedPictureId(s.x, s.y);
    // The second click must land on a picture, and on another one than the first.
    if (a < 0 || a == f)
        return false;
    if (a != selectedId && f != selectedId) {
        showMessageBox(701, 404, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    HotspotNumber hs = unpacked(getHotspotOnAdjustmentMode(s.x, s.y));
    HotspotNumber he = unpacked(getHotspotOnAdjustmentMode(e.x, e.y));
    // Read before anything is added, so only hotspots already under the clicks count. It decides
    // the type a disabled end is restored to.
    bool keypointFound = (hs.picture >= 0 && result->isKeypoint(hs.picture, hs.index))
                         || (he.picture >= 0 && result->isKeypoint(he.picture, he.index));
    if (hs.picture >= 0 && he.picture < 0) {
        // Asked before the opposite hotspot is added, so that a refusal leaves the hotspot lists
        // unchanged.
        if (hotspotLinker->existsId(result->getHotspotId(hs.picture, hs.index), a)) {
            showMessageBox(700, 404, MB_OK | MB_ICONINFORMATION);
            return false;
        }
        // The new end follows the type of the existing one: a Keypoint gets a Keypoint, a
        // Candidate gets an Enabled.
        he = addedAt(this, e, raisedType(result->getHotspotType(hs.picture, hs.index)));
    } else if (he.picture >= 0 && hs.picture < 0) {
        if (hotspotLinker->existsId(result->getHotspotId(he.picture, he.index), f)) {
            showMessageBox(700, 404, MB_OK | MB_ICONINFORMATION);
            return false;
        }
        hs = addedAt(this, s, raisedType(result->getHotspotType(he.picture, he.index)));
    } else if (hs.picture < 0 && he.picture < 0) {
        hs = addedAt(this, s, Keypoint);
        he = addedAt(this, e, Keypoint);
    }
    // An end is still missing here when the editing rule refused its point.
    if (hs.picture < 0 || he.picture < 0) {
        showMessageBox(700, 404, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    bool restored = false;
    // Disabled ends are restored before the add, and only for a pair that testWithoutType accepts.
    // Other pairs go to the plain add below with their types untouched.
    if (hotspotLinker->testWithoutType(hs.picture, hs.index, he.picture, he.index)
        && (result->isDisabledHotspot(hs.picture, hs.index) || result->isDisabledHotspot(he.picture, he.index))) {
        for (HotspotNumber end : {hs, he})
            if (result->isDisabledHotspot(end.picture, end.index))
                restoreHotspot(end.picture, end.index, keypointFound ? Keypoint : Enabled);
        restored = true;
        if (hotspotLinker->add(hs.picture, hs.index, he.picture, he.index) == -1) {
            showMessageBox(700, 404, MB_OK | MB_ICONINFORMATION);
            // The restoring has already changed the hotspots, so they are saved and redrawn
            // although the link failed.
            saveHotspotsAndLinks(false);
            hotspotChanged = true;
            PictureWindow::Windowupdate();
            canvasUpdate();
            return false;
        }
    } else if (hotspotLinker->add(hs.picture, hs.index, he.picture, he.index) == -1) {
        showMessageBox(700, 404, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    bool reviewed = reviewCandidates(he, hs);
    // The call stands to the left of || so that it always runs; the other way round, a change in
    // the first picture would skip the review of the second.
    reviewed = reviewCandidates(hs, he) || reviewed;
    // Links that name changed hotspots are saved only after them.
    if (reviewed || restored)
        saveHotspotsAndLinks(false);
    else
        saveLinks(this);
    hotspotChanged = true;
    PictureWindow::Windowupdate();
    canvasUpdate();
    return true;
}

// Looks only at lines from the centre picture to the neighbours on view, and acts on the first one
// within reach of the point. Returns 1 when a link was removed, 0 otherwise.
int MainWindow::deleteLinkLineSegment(int x, int y, int shorten)
{
    if (!result || !hotspotLinker)
        return 0;
    CrossLayout layout = currentCrossLayout();
    int centre = layout.slots[kCrossCentre].picture;
    // Without a centre picture the loop makes no pass.
    for (int j = 0; centre >= 0 && j < result->getHotspotCount(centre); ++j) {
        int group = result->getHotspotId(centre, j);
        if (group == -1 || !isHotspotTypeShown(result->getHotspotType(centre, j)))
            continue;
        POINT h;
        result->getHotspot(centre, j, &h);
        POINT p = crossScreenPoint(layout, kCrossCentre, h.x, h.y);
        for (const HotspotNumber& member : (*hotspotLinker)[group]) {
            if (member.picture == centre || !isHotspotTypeShown(result->getHotspotType(member.picture, member.index)))
                continue;
            // A repeated neighbour is shown in the slot it repeats.
            int slot = crossNeighbourSlotOf(layout, member.picture);
            // A member whose picture is in no slot has no line on the canvas.
            if (slot < 0)
                continue;
            result->getHotspot(member.picture, member.index, &h);
            POINT q = crossScreenPoint(layout, slot, h.x, h.y);
            POINT a, b;
            // The distance is measured to the line's ends as linkLineEnds gives them for
            // `shorten`, not to the hotspots themselves.
            linkLineEnds(p, q, shorten, &a, &b);
            if (pointSegmentDistance(POINT{x, y}, a, b) < kLineReach) {
                hotspotLinker->remove(centre, j);
                hotspotLinker->remove(member.picture, member.index);
                saveLinks(this);
                hotspotChanged = true;
                return 1;
            }
        }
    }
    return 0;
}
