// Pairs the sensor lines of a pre-release result file with the folder's
// radiometric frames. The file need not hold a line for every frame, so a
// line and a frame pair by their times: the time since the last pair of
// known times must be the same on the line's clock and the frame's, to
// within 3 s (the first such pair is taken whatever its times). A frame
// that cannot be read, or a line whose date names no moment, gives no time
// to compare: the frame then takes the line in its place, and the next pair
// is compared with the last pair of known times.
#pragma once
#include <cstddef>
#include <ctime>
#include <functional>

class PreReleasePairing {
public:
    // readStamp(k, &stamp): frame k's own time stamp; false when frame k
    // cannot be read whole.
    explicit PreReleasePairing(std::function<bool(size_t frame, time_t* stamp)> readStamp);

    // Whether the line at `lineTime` belongs to `frame`, the first frame not
    // yet paired; `dated` is false when the line's date names no moment.
    // False passes the line over: the next line is tried against the same
    // frame. Each frame is read once, however many lines are tried.
    bool pairs(size_t frame, bool dated, time_t lineTime);

private:
    std::function<bool(size_t, time_t*)> readStamp;
    size_t stampFrame = static_cast<size_t>(-1);
    bool stampRead = false;
    time_t stamp = 0;
    bool referenced = false;
    time_t referenceFrameTime = 0, referenceLineTime = 0;
};
