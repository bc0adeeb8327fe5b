// Hotspot details of the report hotspot list: "Result_Report2_Data.txt".
#include "HotspotDetail.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "AppHooks.h"
#include "CacheFile.h"
#include "PanelData.h"
#include "Projection.h"
#include "ResultData.h"
#include "TextConvert.h"

namespace {

const double kDegree = kPi / 180.0;

// The caller owns the new[] array; a null cache path gives a path that starts at the backslash.
// The number is padded to four digits, so n = 7 with the IR format ends in "HD0007IR.jpg".
wchar_t* cropPath(const wchar_t* cachePath, const wchar_t* format, int n)
{
    wchar_t name[32];
    swprintf(name, 32, format, n);
    const std::wstring path = std::wstring(cachePath ? cachePath : L"") + L"\\" + name;
    wchar_t* out = new wchar_t[path.size() + 1];
    wmemcpy(out, path.c_str(), path.size() + 1);
    return out;
}

// UTF-8 of a wide text; the empty text for null.
std::string utf8(const wchar_t* text)
{
    if (!text)
        return std::string();
    // The converted text is an owned new[] array, so it is copied into the string and released
    // here; a null result becomes the empty text.
    std::unique_ptr<char[]> converted(toUTF8String(text));
    return converted ? std::string(converted.get()) : std::string();
}

}  // namespace

HotspotDetail ResultData::getHotspotDetail(int k) const
{
    // The values follow the field order of HotspotDetail: temp, aveTemp and maxTemp... start as
    // NAN where no reading exists, the pointers as null.
    HotspotDetail d{nullptr, 0, 0, NAN, nullptr, nullptr, NAN, NAN, 0};
    if (k < 0 || k >= static_cast<int>(uniqueHotspotPositions.size()))
        return d;
    const Vector2D p = uniqueHotspotPositions[k];
    double lat = 0, lon = 0;
    // The projection works in radians and takes the northing p.y before the easting p.x; its
    // results are turned back into degrees below.
    xy2bl(p.y, p.x, minLatitude * kDegree, minLongitude * kDegree, maxLatitude * kDegree, maxLongitude * kDegree,
          &lat, &lon);
    d.latitude = lat * 180.0 / kPi;
    d.longitude = lon * 180.0 / kPi;
    d.panelName = panelData ? panelData->getPanelNameDetail(p.x, p.y) : nullptr;
    d.temp = uniqueHotspotTemperatures[k];
    const int picture = uniqueHotspotNumbers[k].picture;
    // Without panel values for the picture, both temperatures stay NAN instead of reading past the
    // lists.
    if (picture >= 0 && picture < static_cast<int>(panelAve.size())) {
        d.aveTemp = panelAve[picture];
        d.maxTemp = panelMax[picture];
    }
    return d;
}

HotspotDetail* ResultData::getHotspotListDetail() const
{
    const MainWindowOperations& window = mainWindowOperations();
    const int count = window.getHotspotIdListSize();
    if (count <= 0)
        return nullptr;
    HotspotDetail* details = new HotspotDetail[count];
    for (int n = 0; n < count; ++n) {
        // An entry naming no unique hotspot keeps the empty record of
        // getHotspotDetail rather than reading outside the lists.
        details[n] = getHotspotDetail(window.getHotspotIdListId(n));
        // Crops are numbered by position in the report list, not by hotspot id: if the first entry
        // is hotspot 12, its files still carry 0000.
        details[n].fileNameIr = cropPath(cachePath, L"HD%04dIR.jpg", n);
        details[n].fileNameVb = cropPath(cachePath, L"HD%04dVB.jpg", n);
        details[n].threshold = window.getThresholdTemp();
    }
    return details;
}

bool ResultData::saveHotspotDetail(const wchar_t* path) const
{
    if (!path || !*path)
        return false;
    const int count = mainWindowOperations().getHotspotIdListSize();
    HotspotDetail* details = getHotspotListDetail();
    std::string text;
    // An empty report gives null details, so the loop is skipped and an empty text is still passed
    // on to replace the file.
    for (int n = 0; n < count && details; ++n) {
        const HotspotDetail& d = details[n];
        // The threshold is kept relative to the panel average but written as an absolute
        // temperature: 10 over an average of 35.5 becomes 45.5.
        appendFormat(&text,
                     "longitude:%lf,latitude:%lf,panelName:%s,temp:%lf,fileNameIr:%s,fileNameVb:%s,maxTemp:%f,"
                     "aveTemp:%f,Threshold:%f\n",
                     d.longitude, d.latitude, utf8(d.panelName).c_str(), d.temp, utf8(d.fileNameIr).c_str(),
                     utf8(d.fileNameVb).c_str(), d.maxTemp, d.aveTemp, d.threshold + d.aveTemp);
        // Both paths belong to this record and can go once formatted; panelName is borrowed and
        // must not be deleted.
        delete[] d.fileNameIr;
        delete[] d.fileNameVb;
    }
    delete[] details;
    return replaceFile(path, text, true);
}

bool ResultData::saveHotspotDetail()
{
    return saveHotspotDetail(getHotspotDetail());
}

wchar_t* ResultData::getHotspotDetail()
{
    return cacheFile(L"Result_Report2_Data.txt");
}
