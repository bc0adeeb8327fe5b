// The main canvas's pictures as they were last painted: black, then every
// picture in view blended at its place. A painting of the same pictures at
// the same places, the picture cache unchanged since, copies the layer
// instead of blending every picture again, so that a redrawing after an
// edit of hotspots costs a copy of the plant, not its drawing.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// One picture of a painting: what the picture cache was asked for, and the
// canvas point it is centred on.
struct PlacedPicture {
    int i;
    std::wstring path;
    double ratio;
    double direction;
    int px, py;
};

class PictureLayer {
public:
    PictureLayer() = default;
    ~PictureLayer();
    PictureLayer(const PictureLayer&) = delete;
    PictureLayer& operator=(const PictureLayer&) = delete;

    // Whether the layer holds the painting of `pictures` (in drawing order)
    // of picture type `type` on width x height pixels, made while the
    // picture cache stood at `cacheVersion`.
    bool holds(int type, int width, int height, unsigned long long cacheVersion,
               const std::vector<PlacedPicture>& pictures) const;
    // Starts a painting of width x height pixels in the format of `like`:
    // a device context on the layer filled black, or null when the system
    // refuses the bitmap. What the layer held is forgotten.
    HDC begin(HDC like, int width, int height);
    // The painting begun is complete and shows `pictures`.
    void keep(int type, unsigned long long cacheVersion, std::vector<PlacedPicture> pictures);
    // Copies the layer to (0, 0) of `target`.
    void copyTo(HDC target) const;

private:
    void release();

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ original = nullptr;
    int width = 0, height = 0;
    bool complete = false;
    int type = 0;
    unsigned long long version = 0;
    std::vector<PlacedPicture> pictures;
};
