#include "drawing/Paint.h"

#include "platform/Error.h"
#include "platform/PictureSurface.h"

#include <cmath>
#include <vector>

namespace velpo {

namespace {
constexpr int DivisionByZero = 11;
constexpr int ObjectNotSet = 91;

std::int32_t roundHalfEven(float v) {
    if (std::isnan(v)) return INT32_MIN;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return std::int32_t(std::nearbyint(v));
}
}  // namespace

void Paint::Device(PictureSurface& surface) {
    Surface = &surface;
    const ScaleMode mode = surface.scaleMode();
    const double left = surface.scaleLeft(), top = surface.scaleTop();
    const double width = surface.scaleWidth(), height = surface.scaleHeight();
    OriginX = float(surface.scaleLeft());
    OriginY = float(surface.scaleTop());
    const float right = float(surface.scaleWidth()) + OriginX;
    const float bottom = float(surface.scaleHeight()) + OriginY;

    surface.setScaleMode(ScaleMode::Pixels);
    const float pixelWidth = float(surface.scaleWidth());
    const float pixelHeight = float(surface.scaleHeight());
    const bool collapsed = right - OriginX == 0 || bottom - OriginY == 0;
    if (mode != ScaleMode::User) surface.setScaleMode(mode);
    else if (!collapsed) surface.setScale(OriginX, OriginY, right, bottom);
    else surface.setScale(left, top, left + width, top + height);  // too fine for single precision

    if (collapsed) raise(DivisionByZero, QStringLiteral("Division by zero"));
    PixelsPerUnitX = pixelWidth / (right - OriginX);
    PixelsPerUnitY = pixelHeight / (bottom - OriginY);
}

std::int32_t Paint::ToPixelX(float x) const {
    const float p = (x - OriginX) * PixelsPerUnitX;
    return roundHalfEven(p);
}

std::int32_t Paint::ToPixelY(float y) const {
    const float p = (y - OriginY) * PixelsPerUnitY;
    return roundHalfEven(p);
}

void Paint::Flood(float x, float y) {
    if (!Surface) raise(ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
    PictureSurface& surface = *Surface;
    const std::int32_t column = ToPixelX(x), row = ToPixelY(y);
    const VbColour seed = surface.point(x, y);
    if (seed < 0) return;  // outside the surface
    if (surface.fillStyle() != FillStyle::Solid) return;  // a transparent pattern paints nothing
    QImage& image = surface.persistentImageForWriting();
    if (!image.rect().contains(column, row)) return;
    // Only the seed colour is filled: a pixel point of another colour fills nothing.
    if (fromArgb32(reinterpret_cast<const std::uint32_t*>(image.constScanLine(row))[column]) != seed) return;
    if (floodFill(image, column, row, toArgb32(surface.fillColour())) > 0) surface.update();
}

// A span fill: each entry of the stack is a run of pixels already filled on row y; the rows
// y + dy next to it are scanned for runs of the old colour, which are filled whole and pushed
// in turn. Where a new run sticks out past the ends of the run it came from, the part that
// sticks out is also pushed back towards the row it came from.
std::int64_t Paint::floodFill(QImage& image, int column, int row, std::uint32_t newPixel) {
    if (image.depth() != 32 || !image.rect().contains(column, row)) return 0;
    const int width = image.width(), height = image.height();
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    auto line = [&](int y) { return reinterpret_cast<std::uint32_t*>(bits + y * stride); };

    const std::uint32_t old = line(row)[column];
    if (old == newPixel) return 0;

    struct Segment {
        int y, left, right, dy;
    };
    std::vector<Segment> stack;
    stack.reserve(1024);
    auto push = [&](int y, int left, int right, int dy) {
        const int next = y + dy;
        if (next >= 0 && next < height) stack.push_back({y, left, right, dy});
    };
    push(row, column, column, 1);
    push(row + 1, column, column, -1);

    std::int64_t filled = 0;
    while (!stack.empty()) {
        const Segment s = stack.back();
        stack.pop_back();
        const int y = s.y + s.dy, x1 = s.left, x2 = s.right, dy = s.dy;
        std::uint32_t* const p = line(y);

        // The run through x1, extended to the left.
        int x = x1;
        while (x >= 0 && p[x] == old) p[x--] = newPixel;
        filled += x1 - x;
        bool skip = x >= x1;  // p[x1] is not of the old colour
        int left = x + 1;
        if (!skip) {
            if (left < x1) push(y, left, x1 - 1, -dy);
            x = x1 + 1;
        }
        do {
            if (!skip) {
                // The run goes on to the right.
                const int from = x;
                while (x < width && p[x] == old) p[x++] = newPixel;
                filled += x - from;
                push(y, left, x - 1, dy);
                if (x > x2 + 1) push(y, x2 + 1, x - 1, -dy);
            }
            skip = false;
            // The next run that starts under the segment.
            ++x;
            while (x <= x2 && p[x] != old) ++x;
            left = x;
        } while (x <= x2);
    }
    return filled;
}

}  // namespace velpo
