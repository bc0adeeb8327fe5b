// The settings of the management-number mode that outlive a mode switch.
#pragma once

class PanelSettingData {
public:
    // Forgets the corners clicked so far for a new block.
    void clearPointCount() { pointCount = 0; }
    int getPointCount() const { return pointCount; }

private:
    int pointCount = 0;
};
