/*
 * Flattens the pictures' ground positions into four numbers each, in picture order, so that a list
 * taken before a change can be compared number by number with one taken after it.
 */
#include "PicturePositions.h"

#include <algorithm>
#include <cmath>

#include "ResultData.h"

namespace {

const double kRelativeTolerance = 1e-9;

}  // namespace

std::vector<double> picturePositions(const ResultData& data)
{
    std::vector<double> values;
    for (int i = 0; i < data.getDataCount(); ++i) {
        InternalPositionInfo position = {};
        data.getPosition(i, &position);
        values.insert(values.end(), {position.x, position.y, position.direction, position.height});
    }
    return values;
}

bool positionsMoved(const std::vector<double>& before, const std::vector<double>& after)
{
    if (before.size() != after.size())
        return true;
    for (size_t k = 0; k < before.size(); ++k) {
        // The tolerance grows with the value, 0.002 at 2000000, but stays at 1e-9 for values below
        // 1.
        const double scale = std::max({1.0, std::abs(before[k]), std::abs(after[k])});
        // The negated test makes a NaN count as moved.
        if (!(std::abs(before[k] - after[k]) <= kRelativeTolerance * scale))
            return true;
    }
    return false;
}
