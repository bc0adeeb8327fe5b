// Plain records of the data model shared by its topics.
#pragma once

// A point of the ground plane in metres (x east, y north).
struct Vector2D {
    double x;
    double y;
};

enum HotspotType {
    Disabled = 0,   // a deletion candidate
    Candidate = 1,  // found by detection
    Enabled = 2,    // confirmed
    Keypoint = 3,   // a feature point for linking
};

// One hotspot of one picture, in infrared pixels of its frame.
struct Hotspot {
    int x;
    int y;
    int type;  // HotspotType
    int id;    // link id, -1 when unlinked
};

// The entry that stands in for a line of "Tavrelo_Hotspot.txt" that could
// not be read, so that the entries after it keep the indices the link file
// names. It is a deletion candidate at a pixel outside every frame: the file
// keeps its form (every reader of it takes the line as a deletion candidate,
// and the removal of the deletion candidates takes it away), and no entry the
// program makes lies there. It is told by its pixel alone and is never drawn,
// counted, hit, linked or reported.
const int kStandInPixel = -10000;
const Hotspot kHotspotStandIn{kStandInPixel, kStandInPixel, Disabled, -1};

inline bool isHotspotStandIn(const Hotspot& h)
{
    return h.x == kStandInPixel && h.y == kStandInPixel;
}

// Reference to one hotspot: picture index and index in its list.
struct HotspotNumber {
    int picture;
    int index;
};

// Alignment of a picture's infrared frame to its visible picture.
struct CameraInfo {
    double offsetX;
    double offsetY;
    double ratioX;
    double ratioY;
    double direction;  // the camera adjustment's turn value, unconverted
    int datatype;      // 0 follows the overall setting, 1 individual
};

const double kDefaultCameraRatio = 1.76;

inline CameraInfo defaultCameraInfo()
{
    return CameraInfo{0, 0, kDefaultCameraRatio, kDefaultCameraRatio, 0, 0};
}

// Ground position of a picture: metres east (x) and north (y) of the data's
// origin, direction in radians, height in metres above the calibration point.
struct InternalPositionInfo {
    double x;
    double y;
    double direction;
    double height;
};
