#include "PreReleasePairing.h"

#include <cmath>
#include <utility>

namespace {

// Seconds by which a line's step may differ from its frame's.
const double kStepTolerance = 3.0;

}  // namespace

PreReleasePairing::PreReleasePairing(std::function<bool(size_t, time_t*)> readStamp)
    : readStamp(std::move(readStamp))
{
}

bool PreReleasePairing::pairs(size_t frame, bool dated, time_t lineTime)
{
    if (frame != stampFrame) {
        stampFrame = frame;
        stampRead = readStamp(frame, &stamp);
    }
    // Without both times nothing tells whether the line is this frame's: it
    // is the line in the frame's place, and taking it keeps every later
    // frame on its own line.
    if (!stampRead || !dated)
        return true;
    if (referenced) {
        const double drift = double(stamp - referenceFrameTime) - double(lineTime - referenceLineTime);
        if (!(std::fabs(drift) < kStepTolerance))
            return false;
    }
    referenced = true;
    referenceFrameTime = stamp;
    referenceLineTime = lineTime;
    return true;
}
