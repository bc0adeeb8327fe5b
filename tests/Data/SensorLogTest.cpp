/*
 * Checks the two sensor logs of a folder, each written as a text file into a fresh temporary
 * folder and then read by the class under test. CalibrationData averages the lines that have a
 * fix, and FlightData keeps a list of records that can be asked for direction of travel and for a
 * mean around a given time. The log must be on disk before the object is built from the folder's
 * path.
 */
#include <gtest/gtest.h>

#include <string>

#include "SensorLogs.h"
#include "TempDir.h"

namespace {

// One log line whose latitude fraction is the second in six digits, so second 3 lies at 35.000003.
// An empty `fix` leaves a line without a fix word.
std::string logLine(int second, double height, const char* fix, int tow)
{
    char line[512];
    snprintf(line, sizeof line,
             "2019/05/01 10:20:%02d.000000 -- Acc: 0 0 0, Gyr: 0 0 0, Mag: 0 0 0, iTOW: %d, "
             "Latitude: 35.%06d, Longitude: 139.5, Height: %g, gpsFixOk: 1, %s\r\n",
             second, tow, second, height, fix);
    return line;
}

}  // namespace

TEST(CalibrationLog, AveragesOnlyLinesWithAFix)
{
    TempDir dir;
    std::string log = logLine(1, 10, "3D-fix", 1) + logLine(2, 20, "2D-Fix", 2) +
                      logLine(3, 99, "NoFix", 3) + "broken line\r\n" + logLine(4, 30, "3D-Fix", 4);
    ASSERT_TRUE(writeFileBytes(dir.file(L"Tavrelo_Calibration_1.txt"), log));
    CalibrationData calibration(dir.path().c_str());
    EXPECT_TRUE(calibration.isAvailable());
    // (10 + 20 + 30) / 3 = 20. Counting the NoFix line's 99 would give 39.75, and the broken line
    // is passed over. The average carries no date, so tm_mday is 0.
    EXPECT_DOUBLE_EQ(calibration.getGPSHeight(), 20.0);
    EXPECT_DOUBLE_EQ(calibration.getAverage().longitude, 139.5);
    EXPECT_EQ(calibration.getAverage().time.tm_mday, 0);
}

TEST(CalibrationLog, WithoutFixWordsHeightIsZeroButLogAvailable)
{
    TempDir dir;
    std::string line = logLine(1, 10, "", 1);
    ASSERT_TRUE(writeFileBytes(dir.file(L"Tavrelo_Calibration_1.txt"), line + line));
    CalibrationData calibration(dir.path().c_str());
    // The log counts as available because its lines can be read; with no fix among them there is
    // nothing to average and the height is 0.
    EXPECT_TRUE(calibration.isAvailable());
    EXPECT_DOUBLE_EQ(calibration.getGPSHeight(), 0.0);
}

TEST(CalibrationLog, MissingLogIsUnavailable)
{
    TempDir dir;
    CalibrationData calibration(dir.path().c_str());
    EXPECT_FALSE(calibration.isAvailable());
    EXPECT_DOUBLE_EQ(calibration.getGPSHeight(), 0.0);
}

TEST(CalibrationLog, FirstLogByNameDecides)
{
    TempDir dir;
    // Written in the reverse of name order, so creation order cannot give the expected 40;
    // averaging both logs would give 45.
    ASSERT_TRUE(writeFileBytes(dir.file(L"Tavrelo_Calibration_b.txt"), logLine(1, 50, "3D-fix", 1)));
    ASSERT_TRUE(writeFileBytes(dir.file(L"Tavrelo_Calibration_A.txt"), logLine(1, 40, "3D-fix", 1)));
    EXPECT_DOUBLE_EQ(CalibrationData(dir.path().c_str()).getGPSHeight(), 40.0);
}

TEST(FlightLog, KeepsLinesWhoseTowChanges)
{
    TempDir dir;
    std::string log = logLine(0, 1, "3D-fix", 0) + logLine(1, 2, "3D-fix", 100) +
                      logLine(2, 3, "3D-fix", 100) + logLine(3, 4, "3D-fix", 200) +
                      logLine(4, 5, "", 100) + "\r\n";
    ASSERT_TRUE(writeFileBytes(dir.file(L"Tavrelo_Data_1.txt"), log));
    FlightData flight(dir.path().c_str());
    ASSERT_TRUE(flight.isAvailable());
    // A line is kept when its iTOW differs from that of the line before. The first, with 0, is
    // dropped as if a 0 came before it, and so is the repeated 100. The last 100 follows a 200 and
    // is kept, even without a fix word.
    ASSERT_EQ(flight.getCount(), 3u);
    EXPECT_DOUBLE_EQ(flight[0].height, 2);
    EXPECT_DOUBLE_EQ(flight[1].height, 4);
    EXPECT_DOUBLE_EQ(flight[2].height, 5);
    // An index past the end gives a zero record.
    EXPECT_DOUBLE_EQ(flight[7].height, 0);
}

TEST(FlightLog, DirectionOfTravelAndCorrectedRecord)
{
    TempDir dir;
    // Due east, 1e-5 degrees of longitude per second.
    std::string log;
    for (int k = 0; k < 6; ++k) {
        char line[512];
        // iTOW starts at 1 and rises, so none of the six lines is dropped. Height is 10 + k, which
        // lets a mean tell which records went into it.
        snprintf(line, sizeof line,
                 "2019/05/01 10:20:%02d.000000 -- Acc: 0 0 0, Gyr: 0 0 0, Mag: 0 0 0, iTOW: %d, "
                 "Latitude: 35.0, Longitude: %.6f, Height: %d, gpsFixOk: 1, 3D-fix\r\n",
                 k, k + 1, 139.0 + 0.00001 * k, 10 + k);
        log += line;
    }
    ASSERT_TRUE(writeFileBytes(dir.file(L"Tavrelo_Data_1.txt"), log));
    FlightData flight(dir.path().c_str());
    ASSERT_EQ(flight.getCount(), 6u);
    tm at = flight[3].time;
    // Directions are in radians clockwise from north, so due east is half of pi.
    EXPECT_NEAR(flight.getGPSCardinalDirection(&at), 3.141592653589793 / 2, 1e-9);

    GPSPictureInfo corrected;
    ASSERT_TRUE(flight.getCorrectedGPSData(&corrected, &at, 0, 2));
    // Records 1, 2, 3 and 4 take part.
    EXPECT_DOUBLE_EQ(corrected.height, (11 + 12 + 13 + 14) / 4.0);
    // 1e-5 degrees of longitude at 35 N is about 0.91 m: at 0.91 m/s all
    // neighbours fit, at 5 m/s none does and the record stands alone.
    ASSERT_TRUE(flight.getCorrectedGPSData(&corrected, &at, 0.91, 2));
    EXPECT_DOUBLE_EQ(corrected.height, (11 + 12 + 13 + 14) / 4.0);
    ASSERT_TRUE(flight.getCorrectedGPSData(&corrected, &at, 5.0, 2));
    EXPECT_DOUBLE_EQ(corrected.height, 13);
    // No record has hour 3: the correction reports failure and the direction falls back to 0.
    tm never = at;
    never.tm_hour = 3;
    EXPECT_FALSE(flight.getCorrectedGPSData(&corrected, &never, 0, 2));
    EXPECT_DOUBLE_EQ(flight.getGPSCardinalDirection(&never), 0);
}
