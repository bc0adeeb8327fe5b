/*
 * Range-checked access to the rubber-band points and the copy selection, together with the
 * dialog's starting values, which the constructor sets through initDialogData.
 */
#include "PanelSettingData.h"

PanelSettingData::PanelSettingData()
{
    initDialogData();
}

void PanelSettingData::setPoint(int i, int x, int y)
{
    if (i < 0 || i >= 4)
        return;
    points[i].x = x;
    points[i].y = y;
}

POINT* PanelSettingData::getPoint(int i)
{
    return i < 0 || i >= 4 ? nullptr : &points[i];
}

void PanelSettingData::clearPoints()
{
    // Unlike clearPointCount, this also zeroes the coordinates, so no old corner stays in the
    // array.
    pointCount = 0;
    for (POINT& p : points)
        p = POINT{0, 0};
}

void PanelSettingData::setCopyId(int i, int id)
{
    if (i >= 0 && i < getCopyIdSize())
        copyIds[i] = id;
}

int PanelSettingData::getCopyId(int i) const
{
    return i >= 0 && i < getCopyIdSize() ? copyIds[i] : -1;
}

void PanelSettingData::initDialogData()
{
    line1 = L"A";
    line2 = L"A";
    start1 = 1;
    start2 = 1;
    height = 6;
    width = 7;
}
