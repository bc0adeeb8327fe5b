// The panel blocks of the open folder: named quadrilaterals on the ground
// plane (the management numbers) with hotspot counts and split grids.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "CacheFile.h"
#include "DataTypes.h"

// A grid of columns x rows values, index (column, row).
template <typename T>
class Matrix {
public:
    Matrix(int columns, int rows)
        : columns(columns > 0 ? columns : 0), rows(rows > 0 ? rows : 0),
          values(static_cast<size_t>(this->columns) * static_cast<size_t>(this->rows))
    {
    }
    virtual ~Matrix() = default;

    int getColumns() const { return columns; }
    int getRows() const { return rows; }
    T& at(int column, int row) { return values[static_cast<size_t>(row) * columns + column]; }
    const T& at(int column, int row) const { return values[static_cast<size_t>(row) * columns + column]; }

private:
    int columns;
    int rows;
    std::vector<T> values;
};

// One block. corners are plane metres in the order the operator set them
// (corner 0 to corner 1 is the first edge, and so on around the block);
// splitCount.cx divides the edges 0-3 and 1-2, splitCount.cy the edges 0-1
// and 3-2.
struct PanelInfo {
    std::wstring name;
    int hotspotCount;
    Vector2D corners[4];
    SIZE splitCount;
};

// A cell of a block's split grid: column 1..cy, row 1..cx; (0, 0) for none.
struct PanelCell {
    int column;
    int row;
};

// Longest name, in wide characters (UTF-16 units), that the block file
// keeps (and kPanelNameBytes of CacheParsers.h in bytes of UTF-8, which a
// name of this length never reaches); the name field holds no more.
const int kPanelNameLength = 99;

class PanelData {
public:
    PanelData();
    ~PanelData();
    PanelData(const PanelData&) = delete;
    PanelData& operator=(const PanelData&) = delete;

    // Appends a block with these corners (plane metres), hotspot count 0,
    // split counts 0 and the name "<指定なし>"; its index.
    int panelSettingAdd(const Vector2D corners[4]);
    // Removes block i (nothing when it is not a block); later blocks move down.
    bool panelSettingDelete(int i);
    int getPanelNameCountMax() const { return static_cast<int>(panels.size()); }

    // Block indices below are not checked; callers pass a block.
    bool setPanelName(int i, const wchar_t* name);
    const wchar_t* getPanelName(int i) const { return panels[i].name.c_str(); }
    void setHotspotCount(int i, int n);
    bool setPanelHotspotCount(int i, int n);
    int getHotspotPanelCount(int i) const { return panels[i].hotspotCount; }
    // Adds (dx, dy) metres to all four corners.
    bool movePanel(int i, double dx, double dy);
    // Corner k of block i; (0, 0) for k outside 0 to 3.
    Vector2D getPoint(int i, int k) const;
    const Vector2D* getPanelPos(int i) const { return panels[i].corners; }
    void setInternalSplitCount(int i, int cx, int cy);
    void getInternalSplitCount(int i, SIZE* out) const { *out = panels[i].splitCount; }
    SIZE getInternalSplitCount(int i) const { return panels[i].splitCount; }

    // An i outside the blocks selects none (-1); a change of block resets the
    // selected cell.
    void setSelectedPanelId(int i);
    int getSelectedPanelId() const { return selectedPanel; }
    void setSelectedInternalId(int column, int row) { selectedCell = PanelCell{column, row}; }
    PanelCell getSelectedInternalId() const { return selectedCell; }

    // The last block (highest index) whose quadrilateral holds the plane
    // point (x, y) in metres; -1 when none.
    int findPanel(double x, double y) const;
    // The name of the first block (lowest index) holding the point, or null.
    const wchar_t* getPanelNameDetail(double x, double y) const;

    // "Result_PanelInfo_Data.txt" of the open folder (through `result`), or
    // the file at `path`: one line per block, the name in UTF-8 followed by
    // "%s %d" and its corners and split counts. Under the rule of
    // CacheFile.h: a file not read whole, or not loaded at all, is kept
    // until the blocks change. False when a write fails.
    bool savePanelInfo() const;
    bool savePanelInfo(const wchar_t* path) const;
    // Appends the blocks of the file; false when it cannot be opened or is
    // refused for want of memory (CacheFileState::parse; no block is added).
    // A line that does not give all twelve fields within the plane's bounds
    // is passed over; a name is kept to its first kPanelNameBytes bytes and
    // kPanelNameLength characters. Either makes the file's state Damaged.
    bool loadPanelInfo();
    bool loadPanelInfo(const wchar_t* path);
    const CacheFileState& getFileState() const { return file; }
    // The block-count list: one "name,count" line per block, UTF-8 without a
    // byte-order mark. False when it cannot be created.
    bool saveHotspotNumInfo(const wchar_t* path) const;

    // The corners of cell (column, row) of block i's split grid, in the
    // order top-left, top-right, bottom-right, bottom-left of the grid. False
    // with four (0, 0) corners when the cell is not in the grid or the grid
    // cannot be built (parallel grid lines, an edge without length).
    bool getInternalSquare(int i, int column, int row, Vector2D out[4]) const;
    // The last block holding the point, then the first cell of its grid
    // (columns outer, rows inner) holding it. False when the point is in no
    // block (block -1) or in no cell of its block's grid.
    bool getInternalSquareFind(double x, double y, int* block, int* column, int* row, Vector2D out[4]) const;

private:
    // Appends the blocks of the block file's bytes; whether they were read whole.
    bool appendBlocks(const std::vector<uint8_t>& bytes);

    std::vector<PanelInfo> panels;
    int selectedPanel;
    PanelCell selectedCell;
    // The block file; saving is const.
    mutable CacheFileState file;
};

// The split grid of the quadrilateral corners[0..3] (plane metres) with
// split counts cx (edges 0-3 and 1-2) and cy (edges 0-1 and 3-2): a new
// Matrix of (cy + 1) columns and (cx + 1) rows whose node (c, r) is the
// crossing of the line through the edge nodes (c, 0) and (c, cx) with the
// line through (0, r) and (cy, r). Null when a split count is below 1 or a
// node is not finite. The caller deletes it.
Matrix<Vector2D>* getInternalSplitCoordinates(const Vector2D corners[4], int cx, int cy);

// The panel blocks of the open folder, null while none is open.
extern PanelData* panelData;
