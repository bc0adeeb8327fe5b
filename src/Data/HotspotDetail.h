// Records of the hotspot geometry and of the report's hotspot details.
#pragma once

// A hotspot relative to the centre of its infrared frame.
struct Vector2DPolar {
    double distance;  // pixels
    double angle;     // radians, atan2 of the pixel offset (rows grow downwards)
};

// One line of "Result_Report2_Data.txt".
struct HotspotDetail {
    const wchar_t* panelName;  // borrowed from the panel blocks; null outside every block
    double longitude;          // degrees
    double latitude;           // degrees
    double temp;               // the unique hotspot's temperature, degrees Celsius
    wchar_t* fileNameIr;       // new[] crop paths, deleted by the consumer
    wchar_t* fileNameVb;
    double maxTemp;            // panel maximum and average of the hotspot's picture
    double aveTemp;
    double threshold;          // the main window's threshold temperature
};
