// The line of "TempRange.txt". Includes no Windows header, so the parser
// also builds natively for fuzzing.
#include <cstdio>
#include <cstring>

#include "CacheParsers.h"
#include "FolderOpening.h"
#include "TextLines.h"

namespace {

const char kTempRangeWrite[] = "min:%.6g,max:%.6g,typ:%d\n";

bool isTemperature(double t)
{
    return t >= CacheLimits::kTemperatureMin && t <= CacheLimits::kTemperatureMax;
}

}  // namespace

TempRange parseTempRange(const uint8_t* data, size_t size, double dataMin, double dataMax)
{
    const TempRange damaged{dataMin, dataMax, 0, false};
    if (!data)
        return damaged;
    TextLineReader lines(data, size);
    TextLine line{nullptr, nullptr, false};
    if (!lines.next(&line))
        return damaged;
    double min = 0, max = 0;
    LineFields f(line);
    f.literal("min:");
    f.number(&min);
    f.literal(",max:");
    // A scale beyond any temperature, or one running backwards, is no range
    // the colour scale was given.
    if (!f.number(&max) || !isTemperature(min) || !isTemperature(max) || min > max)
        return damaged;
    // The type is optional; what follows it is not read.
    int type = -1;
    bool whole = f.atEnd();
    if (!whole && f.literal(",typ:")) {
        if (!f.integer(&type))
            type = -1;
        whole = f.atEnd();
    }
    whole = whole && line.terminated;
    TextLine more;
    while (whole && lines.next(&more))
        whole = more.empty();
    return {min, max, type == -1 || type == 0 ? 0 : 1, whole};
}

TempRange parseTempRange(const char* line, double dataMin, double dataMax)
{
    return parseTempRange(reinterpret_cast<const uint8_t*>(line), line ? std::strlen(line) : 0, dataMin, dataMax);
}

std::string formatTempRange(double min, double max, int type)
{
    char line[128];
    snprintf(line, sizeof line, kTempRangeWrite, min, max, type);
    return line;
}
