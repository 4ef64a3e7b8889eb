#pragma once
// Flood fill on a picture surface. Device binds a surface and captures how its units map to
// pixels; Flood fills, from a point given in the surface's units, the 4-connected region of
// the persistent picture that has exactly the colour found at that point, with the surface's
// fill settings.
#include <QImage>
#include <QPointer>
#include <cstdint>

namespace velpo {

class PictureSurface;

class Paint {
public:
    // Binds the surface (replacing the previous one) and captures its scale; the surface
    // keeps the scale it had. A surface with no width or height fails with division by zero.
    void Device(PictureSurface& surface);
    // Fills from (x, y), in the bound surface's units, with its fill colour when its fill
    // style is solid. A point outside the surface, or whose colour is already the fill
    // colour, changes nothing. Without a bound surface it fails (91).
    void Flood(float x, float y);

    // A position in the bound surface's units to its pixel column or row: rounded to the
    // nearest integer, a half to the even one.
    std::int32_t ToPixelX(float x) const;
    std::int32_t ToPixelY(float y) const;

    PictureSurface* surface() const { return Surface.data(); }

    // The fill itself: every pixel of image (32 bits per pixel) that has the colour of the
    // seed pixel and is connected to it horizontally or vertically through such pixels
    // takes newPixel. Returns how many pixels changed (0 for a seed outside the image or
    // already of the new colour).
    static std::int64_t floodFill(QImage& image, int column, int row, std::uint32_t newPixel);

private:
    QPointer<PictureSurface> Surface;
    float OriginX = 0;
    float OriginY = 0;
    float PixelsPerUnitX = 0;
    float PixelsPerUnitY = 0;
};

}  // namespace velpo
