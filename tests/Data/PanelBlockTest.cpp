/*
 * Checks how PanelData keeps four-cornered blocks on a plane: which block holds a point, how a
 * block is split into cells, what deletion and selection do, and what the text files contain.
 * Blocks are addressed by their position in the list, so a test adds corners with panelSettingAdd
 * first and hands the returned index to the setters. The parameterized tests build fresh blocks
 * per case and compare them with hand-worked values or with the grid from
 * getInternalSplitCoordinates. The file tests save into a TempDir, then compare raw bytes or load
 * into another PanelData, because loading adds to the blocks already held.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "CacheParsers.h"
#include "PanelData.h"
#include "TempDir.h"

namespace {

// The corner order matters to the grid tests: edge 0-1 runs along y and edge 0-3 along x.
const Vector2D kSquare[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
// kSquare shifted by (5, 5), so the two share the area from (5, 5) to (10, 10).
const Vector2D kOverlapping[4] = {{5, 5}, {5, 15}, {15, 15}, {15, 5}};
// No two sides are parallel, so a grid worked out from widths and heights alone would not fit this
// block.
const Vector2D kSkewed[4] = {{0, 0}, {2, 12}, {15, 9}, {11, -1}};

// Shoelace sum: each edge adds a signed cross product, and the total is twice the area. kSquare
// gives 0 - 100 - 100 + 0 = -200, hence 100; the absolute value makes the direction of the corners
// irrelevant.
double polygonArea(const Vector2D* p, int n)
{
    double twice = 0;
    for (int k = 0; k < n; ++k) {
        const Vector2D& a = p[k];
        // The modulo joins the last corner back to the first; without it the closing edge would be
        // read past the array.
        const Vector2D& b = p[(k + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) / 2;
}

// Distance of c from the straight line through a and b.
double offLine(const Vector2D& a, const Vector2D& b, const Vector2D& c)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The cross product is the area of the parallelogram on ab and ac; divided by the base ab it
    // leaves the height. a and b must differ, or this is 0 / 0.
    return std::fabs(dx * (c.y - a.y) - dy * (c.x - a.x)) / std::hypot(dx, dy);
}

}  // namespace

struct HoldCase {
    double x, y;
    int found;               // findPanel: the last block holding the point
    const wchar_t* detail;   // getPanelNameDetail: the first block's name
};

class PanelHolding : public ::testing::TestWithParam<HoldCase> {};

// A is added first and gets index 0, B gets 1. The two lookups settle an overlap in opposite ways:
// at (7, 7) findPanel gives 1, while the name is A's.
TEST_P(PanelHolding, LastBlockForFindFirstForName)
{
    PanelData blocks;
    blocks.setPanelName(blocks.panelSettingAdd(kSquare), L"A");
    blocks.setPanelName(blocks.panelSettingAdd(kOverlapping), L"B");
    const HoldCase& c = GetParam();
    EXPECT_EQ(blocks.findPanel(c.x, c.y), c.found);
    const wchar_t* name = blocks.getPanelNameDetail(c.x, c.y);
    // A null detail stands for a point in no block, where the lookup has to return a null pointer
    // and not an empty string.
    if (c.detail)
        EXPECT_STREQ(name, c.detail);
    else
        EXPECT_EQ(name, nullptr);
}

// Corners (0,0) (0,10) (10,10) (10,0) run clockwise on the plane: by the
// winding rule on the +x ray, the edges x = 10 and y = 10 belong to the
// block, the edges x = 0 and y = 0 do not.
INSTANTIATE_TEST_SUITE_P(Points, PanelHolding,
                         ::testing::Values(HoldCase{2, 2, 0, L"A"},          // only A
                                           HoldCase{7, 7, 1, L"A"},          // both
                                           HoldCase{12, 12, 1, L"B"},        // only B
                                           HoldCase{10, 2, 0, L"A"},         // A's edge x = 10
                                           HoldCase{3, 10, 0, L"A"},         // A's edge y = 10
                                           HoldCase{0, 3, -1, nullptr},      // A's edge x = 0
                                           HoldCase{3, 0, -1, nullptr},      // A's edge y = 0
                                           HoldCase{20, 3, -1, nullptr},     // east of both
                                           HoldCase{-1, -1, -1, nullptr}));  // south-west of both

struct GridCase {
    // Only the address is kept, so the corners must outlive the test cases; the constants at the
    // top of the file do.
    const Vector2D* corners;
    int cx, cy;
};

class SplitGrid : public ::testing::TestWithParam<GridCase> {};

// Compares two routes to the same cells: the nodes of the whole grid, and the single cells that
// PanelData hands out by column and row.
TEST_P(SplitGrid, CellsTileTheBlockAlongStraightGridLines)
{
    const GridCase& g = GetParam();
    PanelData blocks;
    const int b = blocks.panelSettingAdd(g.corners);
    blocks.setInternalSplitCount(b, g.cx, g.cy);
    // The grid comes back as a raw pointer that the caller has to delete, or as null if there is
    // none.
    std::unique_ptr<Matrix<Vector2D>> grid(getInternalSplitCoordinates(g.corners, g.cx, g.cy));
    ASSERT_NE(grid, nullptr);
    // Columns are counted by cy, along edge 0-1, and rows by cx, along edge 0-3. With cx = 3 and
    // cy = 2 the grid has 3 columns and 4 rows of nodes.
    ASSERT_EQ(grid->getColumns(), g.cy + 1);
    ASSERT_EQ(grid->getRows(), g.cx + 1);
    // The corners of the grid are the block's.
    EXPECT_NEAR(grid->at(0, 0).x, g.corners[0].x, 1e-12);
    // at() takes the column before the row, so (cy, 0) is the far end of edge 0-1, which is corner
    // 1.
    EXPECT_NEAR(grid->at(g.cy, 0).y, g.corners[1].y, 1e-12);
    EXPECT_NEAR(grid->at(g.cy, g.cx).x, g.corners[2].x, 1e-12);
    EXPECT_NEAR(grid->at(0, g.cx).y, g.corners[3].y, 1e-12);

    double area = 0;
    // Cells are numbered from 1 while nodes are numbered from 0: cell (c, r) has corner 0 at node
    // (c - 1, r - 1) and corner 2 at node (c, r).
    for (int c = 1; c <= g.cy; ++c) {
        for (int r = 1; r <= g.cx; ++r) {
            Vector2D cell[4];
            ASSERT_TRUE(blocks.getInternalSquare(b, c, r, cell));
            EXPECT_NEAR(cell[0].x, grid->at(c - 1, r - 1).x, 1e-12);
            EXPECT_NEAR(cell[2].y, grid->at(c, r).y, 1e-12);
            area += polygonArea(cell, 4);
            // Each node lies on its column line and on its row line.
            EXPECT_LT(offLine(grid->at(c, 0), grid->at(c, g.cx), cell[2]), 1e-9);
            EXPECT_LT(offLine(grid->at(0, r), grid->at(g.cy, r), cell[2]), 1e-9);
            // The middle of a cell is found in that cell.
            const double mx = (cell[0].x + cell[1].x + cell[2].x + cell[3].x) / 4;
            const double my = (cell[0].y + cell[1].y + cell[2].y + cell[3].y) / 4;
            // -2 is neither a valid index nor the -1 that findPanel gives for no block, so an
            // output left unwritten makes the comparisons below fail.
            int block = -2, column = -2, row = -2;
            Vector2D found[4];
            ASSERT_TRUE(blocks.getInternalSquareFind(mx, my, &block, &column, &row, found));
            EXPECT_EQ(block, b);
            EXPECT_EQ(column, c);
            EXPECT_EQ(row, r);
        }
    }
    // A gap or an overlap between cells would move the sum away from the block's own area.
    EXPECT_NEAR(area, polygonArea(g.corners, 4), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Blocks, SplitGrid,
                         ::testing::Values(GridCase{kSquare, 1, 1}, GridCase{kSquare, 3, 2},
                                           GridCase{kSkewed, 2, 5}, GridCase{kSkewed, 4, 4}));

// Each cell of the square is 10 / 5 = 2 wide and 10 / 2 = 5 high. Column 2 therefore covers y from
// 5 to 10 and row 3 covers x from 4 to 6, with the cell's corners in the same order as the
// block's.
TEST(SplitGrid, EdgeNodesDivideTheEdgesEqually)
{
    PanelData blocks;
    const int b = blocks.panelSettingAdd(kSquare);
    blocks.setInternalSplitCount(b, 5, 2);  // five parts along x (edge 0-3), two along y (edge 0-1)
    Vector2D cell[4];
    ASSERT_TRUE(blocks.getInternalSquare(b, 2, 3, cell));
    const Vector2D expected[4] = {{4, 5}, {4, 10}, {6, 10}, {6, 5}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(cell[k].x, expected[k].x, 1e-12) << k;
        EXPECT_NEAR(cell[k].y, expected[k].y, 1e-12) << k;
    }
}

struct NoCellCase {
    // Printed when a check fails, to tell which case it was.
    const char* what;
    Vector2D corners[4];
    int cx, cy, column, row;
};

class NoCell : public ::testing::TestWithParam<NoCellCase> {};

TEST_P(NoCell, GivesFalseAndZeroCorners)
{
    const NoCellCase& c = GetParam();
    PanelData blocks;
    const int b = blocks.panelSettingAdd(c.corners);
    blocks.setInternalSplitCount(b, c.cx, c.cy);
    // Filled with 7 beforehand, so the zeros checked below can only come from the call itself: on
    // failure it must overwrite the caller's corners.
    Vector2D out[4] = {{7, 7}, {7, 7}, {7, 7}, {7, 7}};
    EXPECT_FALSE(blocks.getInternalSquare(b, c.column, c.row, out)) << c.what;
    for (const Vector2D& v : out) {
        EXPECT_EQ(v.x, 0) << c.what;
        EXPECT_EQ(v.y, 0) << c.what;
    }
}

// Valid cells run from 1 to cy by column and from 1 to cx by row, so column 0 and, with cy = 2,
// column 3 both lie outside. The other cases have a split count that is zero or negative, or a
// block without area.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoCell,
    ::testing::Values(NoCellCase{"new block, no split", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 0, 0, 1, 1},
                      NoCellCase{"unselected cell (0, 0)", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 2, 2, 0, 0},
                      NoCellCase{"column beyond the grid", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 2, 2, 3, 1},
                      NoCellCase{"block flattened onto a line", {{0, 0}, {0, 10}, {0, 10}, {0, 0}}, 2, 2, 1, 1},
                      NoCellCase{"all corners on one point", {{3, 3}, {3, 3}, {3, 3}, {3, 3}}, 2, 2, 1, 1},
                      NoCellCase{"split count from a damaged file", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, -4, 2, 1, 1}));

TEST(SplitGrid, NoGridForDegenerateOrOversizedCounts)
{
    const Vector2D flat[4] = {{0, 0}, {0, 10}, {0, 10}, {0, 0}};
    EXPECT_EQ(getInternalSplitCoordinates(flat, 2, 2), nullptr);
    EXPECT_EQ(getInternalSplitCoordinates(kSquare, 0, 3), nullptr);
    // This would take about 10^10 nodes; the counts have to be refused with null.
    EXPECT_EQ(getInternalSplitCoordinates(kSquare, 100000, 100000), nullptr);
}

TEST(PanelBlocks, NewBlocksDeletionAndSelection)
{
    PanelData blocks;
    for (int k = 0; k < 5; ++k) {
        // Block k covers x from 10k to 10k + 5, leaving gaps of 5, so a point lies in one block at
        // most.
        const Vector2D corners[4] = {{10.0 * k, 0}, {10.0 * k, 5}, {10.0 * k + 5, 5}, {10.0 * k + 5, 0}};
        EXPECT_EQ(blocks.panelSettingAdd(corners), k);
    }
    // A new block already has a name, the placeholder for an unspecified one.
    EXPECT_STREQ(blocks.getPanelName(4), L"<指定なし>");
    for (int k = 0; k < 5; ++k)
        blocks.setPanelName(k, std::to_wstring(k).c_str());

    // The selected cell belongs to the selected block. Choosing the same block again keeps the
    // cell, while an index out of range (7, with five blocks) sets the block to -1 and the cell to
    // (0, 0).
    blocks.setSelectedPanelId(3);
    blocks.setSelectedInternalId(2, 1);
    blocks.setSelectedPanelId(3);
    EXPECT_EQ(blocks.getSelectedInternalId().column, 2);  // same block: the cell stays
    blocks.setSelectedPanelId(7);
    EXPECT_EQ(blocks.getSelectedPanelId(), -1);
    EXPECT_EQ(blocks.getSelectedInternalId().column, 0);
    EXPECT_EQ(blocks.getSelectedInternalId().row, 0);

    // Deletion closes the gap: blocks 3 and 4 move down to 2 and 3, so indices taken before it no
    // longer fit. An index past the end also returns true, and the count shows that it removed
    // nothing.
    EXPECT_TRUE(blocks.panelSettingDelete(2));
    EXPECT_TRUE(blocks.panelSettingDelete(9));
    ASSERT_EQ(blocks.getPanelNameCountMax(), 4);
    EXPECT_STREQ(blocks.getPanelName(2), L"3");
    EXPECT_STREQ(blocks.getPanelName(3), L"4");
    // x = 32 lies in the block made with k = 3, which now stands at index 2.
    EXPECT_EQ(blocks.findPanel(32, 2), 2);

    // Corner 2 of block 0 goes from (5, 5) to (6.5, 3).
    blocks.movePanel(0, 1.5, -2);
    EXPECT_DOUBLE_EQ(blocks.getPoint(0, 2).x, 6.5);
    EXPECT_DOUBLE_EQ(blocks.getPoint(0, 2).y, 3);
    // Corner numbers outside 0 to 3 yield zero. After the move corner 0 has y = -2 and corner 3
    // has x = 6.5, so a number clamped to the nearest corner would show up here.
    EXPECT_EQ(blocks.getPoint(0, 4).x, 0);
    EXPECT_EQ(blocks.getPoint(0, -1).y, 0);
}

TEST(PanelBlockFile, RoundTripsEveryFieldWithJapaneseNames)
{
    TempDir dir(L"blocks");
    const std::wstring path = dir.file(L"Result_PanelInfo_Data.txt");
    PanelData saved;
    const Vector2D a[4] = {{1.25, -2.5}, {1.25, 30.125}, {40.000001, 30.125}, {40.000001, -2.5}};
    const Vector2D b[4] = {{-100.5, 7}, {-90, 8}, {-91, -3}, {-101, -4}};
    saved.setPanelName(saved.panelSettingAdd(a), L"東京第一　Ａ－１");
    saved.setHotspotCount(0, 12);
    saved.setInternalSplitCount(0, 3, 4);
    saved.panelSettingAdd(b);  // keeps the default name
    saved.setHotspotCount(1, 0);
    ASSERT_TRUE(saved.savePanelInfo(path.c_str()));

    const std::string bytes = readFileBytes(path);
    // Pins the layout of a line: the name in UTF-8, a space, the hotspot count, x and y of the
    // four corners with six decimals, then cx and cy, ended by CR LF.
    EXPECT_EQ(bytes.substr(0, bytes.find('\n') + 1),
              "\xE6\x9D\xB1\xE4\xBA\xAC\xE7\xAC\xAC\xE4\xB8\x80\xE3\x80\x80\xEF\xBC\xA1\xEF\xBC\x8D\xEF\xBC\x91"
              " 12,1.250000,-2.500000,1.250000,30.125000,40.000001,30.125000,40.000001,-2.500000,3,4\r\n");

    PanelData loaded;
    ASSERT_TRUE(loaded.loadPanelInfo(path.c_str()));
    ASSERT_EQ(loaded.getPanelNameCountMax(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(loaded.getPanelName(i), saved.getPanelName(i));
        EXPECT_EQ(loaded.getHotspotPanelCount(i), saved.getHotspotPanelCount(i));
        for (int k = 0; k < 4; ++k) {
            // Half a unit of the sixth decimal, the most that rounding on saving can take away.
            EXPECT_NEAR(loaded.getPoint(i, k).x, saved.getPoint(i, k).x, 5e-7);
            EXPECT_NEAR(loaded.getPoint(i, k).y, saved.getPoint(i, k).y, 5e-7);
        }
        SIZE s1, s2;
        loaded.getInternalSplitCount(i, &s1);
        saved.getInternalSplitCount(i, &s2);
        EXPECT_EQ(s1.cx, s2.cx);
        EXPECT_EQ(s1.cy, s2.cy);
    }

    // Loading appends to the blocks already held.
    ASSERT_TRUE(loaded.loadPanelInfo(path.c_str()));
    EXPECT_EQ(loaded.getPanelNameCountMax(), 4);
}

// A name as long as the name field takes (kPanelNameLength wide
// characters, however many bytes of UTF-8 they are) comes back whole.
TEST(PanelBlockFile, NamesOfTheFieldsLengthComeBackWhole)
{
    const std::wstring names[] = {
        std::wstring(kPanelNameLength, L'a'),
        std::wstring(kPanelNameLength, L'\x3000'),  // three bytes each
        std::wstring(kPanelNameLength - 2, L'\x3042') + L"\U00020BB7",  // a surrogate pair at the limit
        std::wstring(kPanelNameLength - 1, L'\x3042') + L"\U00020BB7",  // one past: the file keeps the limit
    };
    TempDir dir(L"blocks");
    const std::wstring path = dir.file(L"Result_PanelInfo_Data.txt");
    PanelData saved;
    for (const std::wstring& name : names)
        saved.setPanelName(saved.panelSettingAdd(kSquare), name.c_str());
    ASSERT_TRUE(saved.savePanelInfo(path.c_str()));
    PanelData loaded;
    ASSERT_TRUE(loaded.loadPanelInfo(path.c_str()));
    ASSERT_EQ(loaded.getPanelNameCountMax(), 4);
    // The first three names fit the limit and must match exactly.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::wstring(loaded.getPanelName(i)), names[i]) << i;
    // The pair takes two wide characters and only one is left, so it is dropped whole; half a pair
    // would be no valid character.
    EXPECT_EQ(std::wstring(loaded.getPanelName(3)), std::wstring(kPanelNameLength - 1, L'\x3042'));
    // Loading returns true even though a name was cut; the loss is reported through the file state
    // alone.
    EXPECT_EQ(loaded.getFileState().read(), CacheRead::Damaged) << "the last name was cut";
}

TEST(PanelBlockFile, LinesWithoutTwelveFieldsArePassedOver)
{
    TempDir dir(L"blocks");
    const std::wstring path = dir.file(L"Result_PanelInfo_Data.txt");
    PanelData saved;
    // Saving succeeds for these names, but the reader ends a name at the space: an empty name
    // leaves no first field, and "two words" puts a word where the count belongs. Neither line is
    // read back.
    saved.setPanelName(saved.panelSettingAdd(kSquare), L"");
    saved.setPanelName(saved.panelSettingAdd(kSquare), L"two words");
    saved.setPanelName(saved.panelSettingAdd(kSquare), L"kept");
    ASSERT_TRUE(saved.savePanelInfo(path.c_str()));
    std::string bytes = readFileBytes(path);
    bytes += "short 1,2,3\n";
    bytes += "\n";
    bytes += "garbage\n";
    // The name and eleven numbers make the twelve fields. The added lines end in a bare LF or in
    // nothing, unlike the CR LF that saving writes.
    bytes += "last 5,0,0,0,1,1,1,1,0,2,2";  // no line end
    ASSERT_TRUE(writeFileBytes(path, bytes));

    PanelData loaded;
    ASSERT_TRUE(loaded.loadPanelInfo(path.c_str()));
    ASSERT_EQ(loaded.getPanelNameCountMax(), 2);
    EXPECT_STREQ(loaded.getPanelName(0), L"kept");
    EXPECT_STREQ(loaded.getPanelName(1), L"last");
    EXPECT_EQ(loaded.getHotspotPanelCount(1), 5);

    EXPECT_FALSE(loaded.loadPanelInfo(dir.file(L"missing.txt").c_str()));
    EXPECT_FALSE(saved.savePanelInfo(dir.path().c_str()));  // a folder where the file should be
}

struct LongNameCase {
    std::string utf8;        // the name as it stands in the file
    std::wstring expected;   // what is read back
};

class LongBlockName : public ::testing::TestWithParam<LongNameCase> {};

// The reader's name field was unbounded: a long name overran its buffer on
// reopening. A name is kept to 399 bytes and 99 characters, and the rest of
// its line is still read.
TEST_P(LongBlockName, IsCutWithoutOverrunAndTheLineStillReads)
{
    const LongNameCase& c = GetParam();
    TempDir dir(L"blocks");
    const std::wstring path = dir.file(L"Result_PanelInfo_Data.txt");
    // The second line shows that reading goes on at the right place after a cut name.
    ASSERT_TRUE(writeFileBytes(path, c.utf8 + " 7,0,0,0,10,10,10,10,0,2,3\nnext 1,0,0,0,1,1,1,1,0,0,0\n"));
    PanelData loaded;
    ASSERT_TRUE(loaded.loadPanelInfo(path.c_str()));
    ASSERT_EQ(loaded.getPanelNameCountMax(), 2);
    EXPECT_EQ(std::wstring(loaded.getPanelName(0)), c.expected);
    EXPECT_EQ(loaded.getHotspotPanelCount(0), 7);
    // cy is the last field of the line, so a correct value means that all of the fields after the
    // cut name were found.
    EXPECT_EQ(loaded.getInternalSplitCount(0).cy, 3);
    EXPECT_STREQ(loaded.getPanelName(1), L"next");
}

// Two limits apply, bytes and wide characters, and neither may split a character. 150 letters pass
// the byte limit and are cut to 99 by the second one.
INSTANTIATE_TEST_SUITE_P(
    Names, LongBlockName,
    ::testing::Values(LongNameCase{std::string(150, 'a'), std::wstring(99, L'a')},
                      LongNameCase{std::string(5000, 'b'), std::wstring(99, L'b')},
                      // 200 ideographic spaces are 600 bytes: the first 399 bytes hold 133 of them.
                      LongNameCase{[] {
                                       std::string s;
                                       for (int k = 0; k < 200; ++k)
                                           s += "\xE3\x80\x80";
                                       return s;
                                   }(),
                                   std::wstring(99, L'\x3000')},
                      // 98 characters, then a surrogate pair across the 99-character limit.
                      LongNameCase{[] {
                                       // 98 characters of three bytes and one of four make 298
                                       // bytes, so only the character limit takes effect here.
                                       std::string s;
                                       for (int k = 0; k < 98; ++k)
                                           s += "\xE3\x81\x82";
                                       return s + "\xF0\xA0\xAE\xB7";
                                   }(),
                                   std::wstring(98, L'\x3042')},
                      // 398 ASCII bytes, then a three-byte character that the 399-byte cut would split.
                      LongNameCase{std::string(98, 'c') + std::string(300, 'd') + "\xE6\x97\xA5",
                                   std::wstring(98, L'c') + L"d"}));

// A name of bytes that start no UTF-8 character was cut back to nothing,
// which no block may have: it keeps the limit's bytes instead.
TEST(LongBlockName, OfBytesThatStartNoCharacterKeepsTheLimit)
{
    const std::string line = std::string(450, '\xAD') + " 7,0,0,0,10,10,10,10,0,2,3\n";
    std::vector<PanelBlockLine> blocks;
    // False reports the damaged name, yet the block is still delivered; a caller must not take
    // false to mean an empty list.
    EXPECT_FALSE(parsePanelBlockFile(reinterpret_cast<const uint8_t*>(line.data()), line.size(), &blocks));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].name, std::string(kPanelNameBytes, '\xAD'));
    EXPECT_EQ(blocks[0].hotspotCount, 7);
}

// The whole file is compared, so a byte order mark, a heading or an extra line would fail. Each
// block gives its name, a comma and its count, in list order.
TEST(BlockCountList, ExactBytes)
{
    TempDir dir(L"blocks");
    const std::wstring path = dir.file(L"count.csv");
    PanelData blocks;
    blocks.setPanelName(blocks.panelSettingAdd(kSquare), L"Ａ区画　１");
    blocks.setHotspotCount(0, 3);
    // Left without a name of its own: the list writes the placeholder, and a count of 0 is written
    // too.
    blocks.panelSettingAdd(kOverlapping);
    blocks.setPanelHotspotCount(1, 0);
    blocks.setPanelName(blocks.panelSettingAdd(kSkewed), L"B-2");
    blocks.setHotspotCount(2, 41);
    ASSERT_TRUE(blocks.saveHotspotNumInfo(path.c_str()));
    EXPECT_EQ(readFileBytes(path),
              "\xEF\xBC\xA1\xE5\x8C\xBA\xE7\x94\xBB\xE3\x80\x80\xEF\xBC\x91,3\r\n"
              "<\xE6\x8C\x87\xE5\xAE\x9A\xE3\x81\xAA\xE3\x81\x97>,0\r\n"
              "B-2,41\r\n");
    EXPECT_FALSE(blocks.saveHotspotNumInfo(dir.path().c_str()));
}
