/*
 * Checks how a line of sensor text becomes a GPSPictureInfo record and how a record is written
 * back as text. parseSensorInfo gets whole, cut and odd lines, salvageSensorLine gets lines that
 * lost a field, and scanResultLines walks a whole text and hands each line's record to a callback.
 * Many damaged lines are made from one sound line by replacing a piece of it, so an expected value
 * that differs from the sound one belongs to that piece. Later tests send records through the two
 * line writers and read them back, and the last one adds and divides records.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "GPSPictureInfo.h"

namespace {

// Holds 20 fields: six for date and time, with the fraction inside the seconds, nine motion
// values, then iTOW, latitude, longitude, height and gpsFixOk. The fix word is left off so that a
// test can append the word and line ending it needs. The nine motion values differ from each
// other, so one read into another's member shows up.
const char kWhole[] =
    "2019/05/01 10:20:07.250000 -- Acc: 1 2 3, Gyr: 4 5 6, Mag: 7 8 9, iTOW: 123456.9, "
    "Latitude: 35.12345678, Longitude: 139.87654321, Height: 61.5, gpsFixOk: 1, ";

// A line and what the record must hold after it. The date members follow the C struct tm, with
// years counted from 1900 and months from 0, so 2019/05 is 119 and 4.
struct LineCase {
    std::string line;
    bool accepted;
    int fixType;
    int year, month, day, hour, minute, second;
    double latitude;
};

class SensorLine : public ::testing::TestWithParam<LineCase> {};

// `line` with its first `from` replaced by `to`; unchanged for an empty `from`.
std::string replaced(std::string line, const std::string& from, const std::string& to)
{
    // An empty `from` would be found at position 0 and put `to` in front of the line. A `from`
    // that the line does not hold makes std::string::replace throw std::out_of_range, so a
    // mistyped case fails instead of quietly testing the sound line.
    if (!from.empty())
        line.replace(line.find(from), from.size(), to);
    return line;
}

}  // namespace

TEST_P(SensorLine, FieldCountDecidesTheOutcome)
{
    const LineCase& c = GetParam();
    GPSPictureInfo r;
    EXPECT_EQ(parseSensorInfo(c.line.c_str(), r), c.accepted);
    // The record is compared for refused lines too, so a refusal must still leave defined values
    // in it: zeros, or the date and time when the line held just those six fields.
    EXPECT_EQ(r.fixType, c.fixType);
    EXPECT_EQ(r.time.tm_year, c.year);
    EXPECT_EQ(r.time.tm_mon, c.month);
    EXPECT_EQ(r.time.tm_mday, c.day);
    EXPECT_EQ(r.time.tm_hour, c.hour);
    EXPECT_EQ(r.time.tm_min, c.minute);
    EXPECT_EQ(r.time.tm_sec, c.second);
    EXPECT_DOUBLE_EQ(r.latitude, c.latitude);
}

// The fix word is the 21st field and sets fixType without deciding acceptance. Both `3D-Fix` and
// `3D-fix` give 3, while `3d-fix` gives 0 as `NoFix` does, so the case of the D matters and that
// of the F does not. The values are positional and must stay in the order of LineCase.
INSTANTIATE_TEST_SUITE_P(
    Cases, SensorLine,
    ::testing::Values(
        LineCase{std::string(kWhole) + "3D-Fix\n", true, 3, 119, 4, 1, 10, 20, 7, 35.12345678},
        LineCase{std::string(kWhole) + "3D-fix\n", true, 3, 119, 4, 1, 10, 20, 7, 35.12345678},
        LineCase{std::string(kWhole) + "2D-fix\n", true, 2, 119, 4, 1, 10, 20, 7, 35.12345678},
        LineCase{std::string(kWhole) + "2D-Fix", true, 2, 119, 4, 1, 10, 20, 7, 35.12345678},
        LineCase{std::string(kWhole) + "3d-fix\n", true, 0, 119, 4, 1, 10, 20, 7, 35.12345678},
        LineCase{std::string(kWhole) + "NoFix\n", true, 0, 119, 4, 1, 10, 20, 7, 35.12345678},
        // 20 fields: no fix word.
        LineCase{std::string(kWhole), true, 0, 119, 4, 1, 10, 20, 7, 35.12345678},
        // 6 fields: the header line of a result file keeps its date and time.
        LineCase{"2019/05/01 10:20:30\n", false, 0, 119, 4, 1, 10, 20, 30, 0},
        // Date and motion values only: a zero record.
        LineCase{"2019/05/01 10:20:30 -- Acc: 1 2 3, Gyr: 4 5 6, Mag: 7 8 9\n", false, 0, 0, 0, 0, 0, 0, 0, 0},
        LineCase{"", false, 0, 0, 0, 0, 0, 0, 0, 0},
        LineCase{"garbage", false, 0, 0, 0, 0, 0, 0, 0, 0},
        LineCase{"2019/05/01", false, 0, 0, 0, 0, 0, 0, 0, 0}));

// The converter writes one line per frame, whatever the frame held: such a
// line used to be refused, and every later picture took the next frame's
// line.
TEST(SensorLineValues, AWholeLineIsReadWhateverItHolds)
{
    // `flaws` is the expected flag value. The date members are what the record keeps even when the
    // date is flagged as unusable.
    struct Case {
        const char* name;
        std::string from, to;  // replaced in the whole line
        int flaws;
        int year, month, day;
        double latitude, longitude, height;
    };
    const std::string whole = std::string(kWhole) + "3D-fix\n";
    // A flagged date stays in the record as scanned: 0000/00/00 becomes year 0 - 1900 = -1900 and
    // month 0 - 1 = -1, and month 13 becomes 12. A position value out of bounds is instead set to
    // 0 on its own, so latitude 135 gives 0 while longitude and height keep their values.
    const Case cases[] = {
        {"sound", "", "", 0, 119, 4, 1, 35.12345678, 139.87654321, 61.5},
        {"no DateTimeOriginal", "2019/05/01 10:20:07", "1900/01/00 00:00:00", SensorLineNoDate, 0, 0, 0,
         35.12345678, 139.87654321, 61.5},
        {"clock never set", "2019/05/01 10:20:07", "0000/00/00 00:00:00", SensorLineNoDate, -1900, -1, 0,
         35.12345678, 139.87654321, 61.5},
        {"month 13", "2019/05/01", "2019/13/01", SensorLineNoDate, 119, 12, 1, 35.12345678, 139.87654321, 61.5},
        {"latitude beyond the pole", "35.12345678", "135.00000000", SensorLinePositionOutOfBounds, 119, 4, 1, 0,
         139.87654321, 61.5},
        {"longitude beyond 180", "139.87654321", "-180.50000000", SensorLinePositionOutOfBounds, 119, 4, 1,
         35.12345678, 0, 61.5},
        {"infinite height", "61.5", "inf", SensorLinePositionOutOfBounds, 119, 4, 1, 35.12345678, 139.87654321, 0},
        {"height not a number", "61.5", "nan", SensorLinePositionOutOfBounds, 119, 4, 1, 35.12345678,
         139.87654321, 0},
    };
    for (const Case& c : cases) {
        const std::string line = replaced(whole, c.from, c.to);
        GPSPictureInfo r;
        // Starts at a value that no case expects, so a parser that never wrote the flags would
        // fail even the sound line.
        int flaws = -1;
        EXPECT_TRUE(parseSensorInfo(line.c_str(), r, &flaws)) << c.name;
        EXPECT_EQ(flaws, c.flaws) << c.name;
        // hasSensorDate judges the record alone, without the flags, and must come to the same
        // answer as the flag from the parser.
        EXPECT_EQ(hasSensorDate(r), !(c.flaws & SensorLineNoDate)) << c.name;
        EXPECT_EQ(r.time.tm_year, c.year) << c.name;
        EXPECT_EQ(r.time.tm_mon, c.month) << c.name;
        EXPECT_EQ(r.time.tm_mday, c.day) << c.name;
        EXPECT_DOUBLE_EQ(r.latitude, c.latitude) << c.name;
        EXPECT_DOUBLE_EQ(r.longitude, c.longitude) << c.name;
        EXPECT_DOUBLE_EQ(r.height, c.height) << c.name;
        // The fix word comes after the replaced pieces, so a 3 here shows that reading went on
        // past a bad date or an `inf` or `nan` height.
        EXPECT_EQ(r.fixType, 3) << c.name;
    }
}

// A result-file line that is no whole sensor line gives what it still holds:
// the date when it starts with one, and each value after its label.
TEST(SensorLineSalvage, ALineGivesWhatItHolds)
{
    // `gyrY` and `iTOW` stand for the fields that some cases remove; a removed one is expected as
    // 0.
    struct Case {
        const char* name;
        std::string from, to;  // replaced in the whole line
        int flaws;
        int year, second;
        double latitude, height, gyrY, iTOW;
        int fixType;
    };
    const std::string whole = std::string(kWhole) + "3D-fix";
    // A missing or unreadable field gives 0 without a flag, as the Gyr and torn height cases show;
    // the flags here come from a lost date or a position out of bounds. Without gpsFixOk the
    // fixType is 0 although the line still ends in `3D-fix`. The blank date case also removes the
    // space after the date, so its line begins with the dashes.
    const Case cases[] = {
        {"whole", "", "", 0, 119, 7, 35.12345678, 61.5, 5, 123456, 3},
        {"blank date", "2019/05/01 10:20:07.250000 ", "", SensorLineNoDate, 0, 0, 35.12345678, 61.5, 5, 123456, 3},
        {"spaces for a date", "2019/05/01 10:20:07.250000", "                          ", SensorLineNoDate, 0, 0,
         35.12345678, 61.5, 5, 123456, 3},
        {"an EXIF date", "2019/05/01 10:20:07.250000", "0000:00:00 00:00:00", SensorLineNoDate, 0, 0, 35.12345678,
         61.5, 5, 123456, 3},
        {"no Gyr field", "Gyr: 4 5 6, ", "", 0, 119, 7, 35.12345678, 61.5, 0, 123456, 3},
        {"no iTOW field", "iTOW: 123456.9, ", "", 0, 119, 7, 35.12345678, 61.5, 5, 0, 3},
        {"no gpsFixOk field", "gpsFixOk: 1, ", "", 0, 119, 7, 35.12345678, 61.5, 5, 123456, 0},
        {"no Height field", "Height: 61.5, ", "", 0, 119, 7, 35.12345678, 0, 5, 123456, 3},
        {"a latitude beyond the pole", "35.12345678", "95.5", SensorLinePositionOutOfBounds, 119, 7, 0, 61.5,
         5, 123456, 3},
        {"a torn height", "Height: 61.5", "Height: x", 0, 119, 7, 35.12345678, 0, 5, 123456, 3},
    };
    for (const Case& c : cases) {
        const std::string line = replaced(whole, c.from, c.to);
        GPSPictureInfo r;
        int flaws = -1;
        salvageSensorLine(line.c_str(), r, &flaws);
        EXPECT_EQ(flaws, c.flaws) << c.name;
        EXPECT_EQ(r.time.tm_year, c.year) << c.name;
        EXPECT_EQ(r.time.tm_sec, c.second) << c.name;
        EXPECT_DOUBLE_EQ(r.latitude, c.latitude) << c.name;
        // Longitude, accZ and magX are the same for each case because none of them touches those
        // fields. They show that losing a field does not shift its neighbours: without Gyr, magX
        // is still 7.
        EXPECT_DOUBLE_EQ(r.longitude, 139.87654321) << c.name;
        EXPECT_DOUBLE_EQ(r.height, c.height) << c.name;
        EXPECT_DOUBLE_EQ(r.accZ, 3) << c.name;
        EXPECT_DOUBLE_EQ(r.gyrY, c.gyrY) << c.name;
        EXPECT_DOUBLE_EQ(r.magX, 7) << c.name;
        EXPECT_EQ(r.iTOW, c.iTOW) << c.name;
        EXPECT_EQ(r.fixType, c.fixType) << c.name;
    }
    GPSPictureInfo r;
    int flaws = 0;
    salvageSensorLine("garbage", r, &flaws);
    EXPECT_EQ(flaws, SensorLineNoDate);
    EXPECT_EQ(r.latitude, 0);
    // The record and the flags are used again on purpose. The flags still hold SensorLineNoDate
    // from the line before, so the expected 0 shows that the call sets them anew rather than
    // adding to them.
    salvageSensorLine("2019/05/01 10:20:30", r, &flaws);
    EXPECT_EQ(flaws, 0);
    EXPECT_EQ(r.time.tm_mon, 4);
    EXPECT_EQ(r.height, 0);
}

// Each line of a result file reaches its reader, whatever it holds; blank
// lines at the end of the file are no lines.
TEST(SensorLineSalvage, TheResultFileWalkHandsOverEveryLine)
{
    // The text holds a date-only header, a whole line, an empty line, a line with a position but
    // no date, and a second whole line. A line of two spaces and an empty one follow at the end.
    const std::string whole = std::string(kWhole) + "3D-fix\r\n";
    const std::string text = "2019/05/01 10:20:07\r\n" + whole + "\r\n -- Latitude: 35.5, Longitude: 139.5, Height: 50\r\n" +
                             whole + "  \r\n\r\n";
    std::vector<int> outcomes;  // 1 whole, 0 not, with the latitude read
    std::vector<double> latitudes;
    std::vector<int> flaws;
    const SensorLineScan scan = scanResultLines(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                                [&](const GPSPictureInfo& r, bool parsed, int f) {
                                                    outcomes.push_back(parsed);
                                                    latitudes.push_back(r.latitude);
                                                    flaws.push_back(f);
                                                    return true;
                                                });
    // Five lines count: the empty one in the middle does, since a line after it holds data, and
    // the two blank ones at the end do not. The text ends in a line break, so its last line is not
    // torn.
    EXPECT_EQ(scan.lines, 5u);
    EXPECT_FALSE(scan.lastLineTorn);
    EXPECT_EQ(outcomes, (std::vector<int>{0, 1, 0, 0, 1}));
    EXPECT_EQ(latitudes, (std::vector<double>{0, 35.12345678, 0, 35.5, 35.12345678}));
    // The header has a date and so no flaw, though it is not parsed as whole. The empty line and
    // the undated one are both flagged, yet the undated one still gives its latitude of 35.5.
    EXPECT_EQ(flaws, (std::vector<int>{0, 0, SensorLineNoDate, SensorLineNoDate, 0}));
}

TEST(SensorLineValues, MotionValuesTowAndFraction)
{
    GPSPictureInfo r;
    ASSERT_TRUE(parseSensorInfo((std::string(kWhole) + "3D-fix\n").c_str(), r));
    EXPECT_DOUBLE_EQ(r.accX, 1); EXPECT_DOUBLE_EQ(r.accZ, 3);
    EXPECT_DOUBLE_EQ(r.gyrY, 5); EXPECT_DOUBLE_EQ(r.magZ, 9);
    // iTOW is written as 123456.9 and kept as an integer: the fraction is cut off, where rounding
    // would give 123457. The .250000 of the seconds becomes 250000 microseconds.
    EXPECT_EQ(r.iTOW, 123456);
    EXPECT_EQ(r.microseconds, 250000);
    EXPECT_DOUBLE_EQ(r.longitude, 139.87654321);
    EXPECT_DOUBLE_EQ(r.height, 61.5);
    EXPECT_EQ(r.gpsFixOk, 1);
    // A sensor line carries no picture name, so the name must come out as an empty string.
    EXPECT_EQ(r.visibleName[0], L'\0');
}

TEST(SensorLineValues, NegativeTowTruncatesTowardZero)
{
    GPSPictureInfo r;
    std::string line = kWhole;
    // The 8 is the length of `123456.9`. Cutting -12.7 toward zero gives -12, where rounding down
    // would give -13. The line has no fix word and is still accepted with its 20 fields.
    line.replace(line.find("123456.9"), 8, "-12.7");
    ASSERT_TRUE(parseSensorInfo(line.c_str(), r));
    EXPECT_EQ(r.iTOW, -12);
}

// Every microsecond value survives the written form and the reader exactly.
TEST(SensorLineValues, MicrosecondsReadBackExactly)
{
    GPSPictureInfo r{};
    // The date and position are sound and the second is 59, so a fraction rounded up into the next
    // second would show as a changed tm_sec.
    r.time.tm_year = 119; r.time.tm_mon = 4; r.time.tm_mday = 1;
    r.time.tm_hour = 10; r.time.tm_min = 20; r.time.tm_sec = 59;
    r.latitude = 35; r.longitude = 139; r.height = 50;
    char line[1024];
    int wrong = 0;
    // Steps of 7 run through each last digit and end exactly on 999999, which is 7 * 142857, so
    // the largest fraction is among the 142858 values tried.
    for (int us = 0; us < 1000000; us += 7) {
        r.microseconds = us;
        ASSERT_TRUE(formatFlightDataLine(r, line, sizeof line));
        GPSPictureInfo back;
        ASSERT_TRUE(parseSensorInfo(line, back));
        // Mismatches are counted instead of checked one by one, so a broken conversion gives one
        // failure and not thousands.
        if (back.microseconds != us || back.time.tm_sec != 59)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(SensorLineWriters, ResultFormRoundTrip)
{
    GPSPictureInfo r{};
    // The last second but one of a year with the largest fraction: rounding it up anywhere would
    // alter the seconds that are written.
    r.time.tm_year = 119; r.time.tm_mon = 11; r.time.tm_mday = 31;
    r.time.tm_hour = 23; r.time.tm_min = 59; r.time.tm_sec = 58;
    r.microseconds = 999999;
    r.latitude = 35.123456789;
    r.longitude = 139.000000014;
    r.height = 61.25;
    r.gpsFixOk = 1;
    char line[1024];
    ASSERT_TRUE(formatResultLine(r, line, sizeof line));
    // The result form writes latitude and longitude with eight decimals, so 35.123456789 becomes
    // 35.12345679 and 139.000000014 becomes 139.00000001. Height has no padding. The word is
    // `3D-fix` although the record's own fixType is 0.
    EXPECT_STREQ(line,
                 "2019/12/31 23:59:58.999999 -- Acc: 0 0 0, Gyr: 0 0 0, Mag: 0 0 0, iTOW: 0, "
                 "Latitude: 35.12345679, Longitude: 139.00000001, Height: 61.25, gpsFixOk: 1, 3D-fix\n");
    GPSPictureInfo back;
    ASSERT_TRUE(parseSensorInfo(line, back));
    // Compared with the rounded text, not with the record that was written: the ninth decimal is
    // gone after one trip.
    EXPECT_NEAR(back.latitude, 35.12345679, 1e-12);
    EXPECT_NEAR(back.longitude, 139.00000001, 1e-12);
    EXPECT_EQ(back.iTOW, 0);
    EXPECT_EQ(back.gpsFixOk, 1);
    EXPECT_EQ(back.fixType, 3);
    EXPECT_EQ(back.microseconds, 999999);
    EXPECT_EQ(back.time.tm_mon, 11);
}

TEST(SensorLineWriters, FlightFormUsesSixDecimalsAndRefusesSmallBuffers)
{
    GPSPictureInfo r{};
    r.time.tm_year = 119; r.time.tm_mon = 4; r.time.tm_mday = 1;
    r.latitude = 35.5; r.longitude = 139.25; r.height = 3; r.iTOW = 77; r.gpsFixOk = 1;
    r.accX = 0.5;
    char line[1024];
    ASSERT_TRUE(formatFlightDataLine(r, line, sizeof line));
    EXPECT_STREQ(line,
                 "2019/05/01 00:00:00.000000 -- Acc: 0.5 0 0, Gyr: 0 0 0, Mag: 0 0 0, iTOW: 77, "
                 "Latitude: 35.500000, Longitude: 139.250000, Height: 3, gpsFixOk: 1, 3D-fix\n");
    char small[40];
    // The line needs far more than 40 bytes. A refusal leaves an empty string and not the part
    // that would have fitted, so a caller cannot write out a cut line.
    EXPECT_FALSE(formatFlightDataLine(r, small, sizeof small));
    EXPECT_STREQ(small, "");
}

TEST(SensorRecordArithmetic, SumAndMeanTouchOnlyMotionAndPosition)
{
    GPSPictureInfo a{}, b{};
    a.accX = 1; a.latitude = 10; a.height = 4; a.iTOW = 5; a.time.tm_sec = 9;
    b.accX = 3; b.latitude = 20; b.height = 8; b.iTOW = 99; b.fixType = 3;
    // Motion and position values add up, while iTOW stays 5 instead of becoming 104 and fixType
    // stays 0 instead of taking the 3 of `b`.
    a += b;
    EXPECT_DOUBLE_EQ(a.accX, 4);
    EXPECT_DOUBLE_EQ(a.latitude, 30);
    EXPECT_EQ(a.iTOW, 5);
    EXPECT_EQ(a.fixType, 0);
    GPSPictureInfo* p = &a;
    // With a pointer on the left the sum goes into the record it points at and does not move the
    // pointer. Height is then 4 + 8 + 8 = 20 and latitude 10 + 20 + 20 = 50.
    p += b;
    EXPECT_DOUBLE_EQ(a.height, 20);
    // Division makes a new record: 50 / 4 = 12.5 for latitude and 20 / 4 = 5 for height. The time
    // is copied undivided.
    GPSPictureInfo m = a / 4;
    EXPECT_DOUBLE_EQ(m.latitude, 12.5);
    EXPECT_DOUBLE_EQ(m.height, 5);
    EXPECT_EQ(m.time.tm_sec, 9);
}
