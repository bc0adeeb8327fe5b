/*
 * Checks that a polygon saved to the cache folder comes back to six decimals and that unusable
 * input is refused. Each test points an AreaSettingData at a folder; the first two save or write
 * Result_AreaSetting.txt there and load it again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AreaSettingData.h"
#include "TempDir.h"

namespace {

TEST(AreaSetting, polygonRoundTripsToSixDecimals)
{
    TempDir dir(L"area");
    std::wstring cache = dir.path();
    AreaSettingData area(&cache[0]);
    std::vector<Vector2D> polygon = {{1.5, -2.25}, {100.1234564, 7}, {-3, 0.0000004}};
    ASSERT_TRUE(area.saveAreaSetting(&polygon));
    EXPECT_EQ(readFileBytes(dir.file(L"Result_AreaSetting.txt")),
              "1.500000,-2.250000\r\n100.123456,7.000000\r\n-3.000000,0.000000\r\n");
    std::vector<Vector2D> loaded;
    ASSERT_TRUE(area.loadAreaSetting(&loaded));
    ASSERT_EQ(loaded.size(), 3u);
    // Six decimals leave an error of at most half a unit in the last one, 5e-7: 100.1234564 is
    // stored as 100.123456.
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(loaded[k].x, polygon[k].x, 5e-7);
        EXPECT_NEAR(loaded[k].y, polygon[k].y, 5e-7);
    }
}

TEST(AreaSetting, emptyMissingAndDamagedFiles)
{
    TempDir dir(L"area");
    std::wstring cache = dir.path();
    AreaSettingData area(&cache[0]);
    std::vector<Vector2D> loaded;
    EXPECT_FALSE(area.loadAreaSetting(&loaded));
    std::vector<Vector2D> none;
    ASSERT_TRUE(area.saveAreaSetting(&none));
    EXPECT_FALSE(area.loadAreaSetting(&loaded));
    EXPECT_TRUE(loaded.empty());
    // Only 1,2 and 5,6 survive: the other lines are text, lack a y or hold nan.
    ASSERT_TRUE(writeFileBytes(dir.file(L"Result_AreaSetting.txt"), "1,2\nnot a vertex\n3\nnan,4\n5,6\n"));
    ASSERT_TRUE(area.loadAreaSetting(&loaded));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1].x, 5);
}

TEST(AreaSetting, aCacheFolderTooLongForThePathFailsCleanly)
{
    // 300 characters exceed MAX_PATH, 260.
    std::wstring cache(300, L'a');
    AreaSettingData area(&cache[0]);
    std::vector<Vector2D> polygon = {{1, 2}};
    EXPECT_FALSE(area.saveAreaSetting(&polygon));
    EXPECT_FALSE(area.loadAreaSetting(&polygon));
}

}  // namespace
