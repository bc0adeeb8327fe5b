// Parsers of the cache files' bytes. Each takes the bytes of one file and
// reports whether it read them whole: every line in the form and within the
// bounds of what the program writes, every line end in place, and as many
// lines as the data have records where the file holds one per record. Empty
// lines carry nothing and are passed over. File opening is a separate step
// (CacheFile.h); nothing here includes a Windows header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "DataTypes.h"
#include "HotspotLinker.h"

// Bounds of the values the program can write, with room to spare. A line
// holding a value outside them is damaged.
namespace CacheLimits {
// Plane metres from the data's origin: no point of the Earth lies farther.
const double kPlaneMetres = 2.0e7;
// Metres above the calibration point: far above any flight.
const double kHeightMetres = 1.0e5;
// Radians: the turn field allows 99999.99 degrees, about 1745 radians.
const double kDirection = 1.0e4;
// Camera alignment: the offset fields allow 9999999 pixels, the turn field
// 99999.99; the ratios lie around the zoom's 0.01 ... 5.
const double kCameraOffset = 1.0e7;
const double kCameraTurn = 1.0e5;
const double kCameraRatioMin = 1.0e-3;
const double kCameraRatioMax = 1.0e3;
// Hotspot coordinates in frame pixels; no frame comes near.
const int kPixel = 1000000;
// Degrees Celsius.
const double kTemperatureMin = -273.15;
const double kTemperatureMax = 1000.0;
// Split counts of a panel block.
const int kSplitCount = 1000000;
// A list the program writes never comes near this many entries per picture.
const int kHotspotsPerPicture = 65536;
}  // namespace CacheLimits

// The outcome of reading a file of one line per picture.
enum class RecordFile {
    Unusable,  // a line is damaged, or there are fewer lines than pictures
    Usable,    // a good line per picture, but more lines follow (a file of a
               // folder with more pictures than the result file now lists)
    Whole,
};

// "Result_Position_Data.txt": one line per picture. `out` is filled unless
// the file is Unusable.
RecordFile parsePositionFile(const uint8_t* data, size_t size, size_t pictures,
                             std::vector<InternalPositionInfo>* out);

// "Result_Camera_Info.txt": one line per picture, every line with the same
// base direction. `out` and `baseDirection` are filled unless Unusable.
RecordFile parseCameraFile(const uint8_t* data, size_t size, size_t pictures, std::vector<CameraInfo>* out,
                           double* baseDirection);

// "Tavrelo_Hotspot.txt" into one list per picture (`lists` is resized to
// `pictures` empty lists first). Each line sets the entry its index names,
// so that the entries after a damaged line keep their indices and the link
// file still finds them: a gap before the index is filled with stand-ins
// (kHotspotStandIn), and a line naming an entry already read replaces it.
// Only lines can fill a gap: each line read before that gave no entry (it
// does not parse, holds a value outside the bounds, names no picture or an
// entry already read) stands for as many lost lines as its bytes could hold
// (kShortestHotspotLine each, at least one), and a gap is filled only as far
// as those lines that no earlier gap took. A line whose index lies beyond
// is passed over as damaged, so the lists never hold more entries than the
// file's lines can fill. Any of these makes the file not whole.
bool parseHotspotFile(const uint8_t* data, size_t size, size_t pictures, std::vector<std::vector<Hotspot>>* lists);
// Bytes of the shortest line the program writes, "0-0,x:0,y:0,enable:0"
// with a line end of one byte.
const size_t kShortestHotspotLine = 21;

// "Result_Hotspot_Link.txt" against the hotspot lists: `linkable` holds a
// flag per entry of each picture's list, false for a stand-in, which no
// link may name. Lines naming no hotspot, a stand-in, a hotspot already
// read, a negative group, or a second member of one picture in a group are
// passed over. Then, as removing a link does, groups left with fewer than
// two members are dropped and the groups above them move down; a file that
// needed this is not whole.
bool parseLinkFile(const uint8_t* data, size_t size, const std::vector<std::vector<bool>>& linkable,
                   std::vector<LinkGroup>* groups);

// One line of "Result_PanelInfo_Data.txt"; the name as UTF-8 bytes.
struct PanelBlockLine {
    std::string name;
    int hotspotCount;
    Vector2D corners[4];
    int splitX;
    int splitY;
};
// Longest name, in bytes of UTF-8, that the block file keeps.
const size_t kPanelNameBytes = 399;
// The blocks whose lines give all twelve fields; a name longer than
// kPanelNameBytes is cut at a character boundary (and the file is not whole,
// since its line would not come back as it stands).
bool parsePanelBlockFile(const uint8_t* data, size_t size, std::vector<PanelBlockLine>* blocks);

// "Result_AreaSetting.txt": the vertices of the lines that give two numbers
// within the plane's bounds. An empty file is whole.
bool parseAreaFile(const uint8_t* data, size_t size, std::vector<Vector2D>* vertices);

// "Result_PanelTemp_Data.txt": the threshold line, then one line per picture
// in picture order.
struct PanelTempFile {
    bool hasThreshold = false;
    float threshold = 0;
    // One value per picture, NaN where the file gives none.
    std::vector<float> max, min, ave;
};
bool parsePanelTempFile(const uint8_t* data, size_t size, size_t pictures, PanelTempFile* out);
