#pragma once
// Window layouts are fixed in twips for a 96 dpi screen: 15 twips to a logical pixel.
#include <QRect>
#include <cmath>

namespace velpo {

constexpr int TwipsPerPixel = 15;
inline int twipsToPx(double twips) { return int(std::lround(twips / TwipsPerPixel)); }
inline QRect twipsRect(double left, double top, double width, double height) {
    const int l = twipsToPx(left), t = twipsToPx(top);
    return QRect(l, t, twipsToPx(left + width) - l, twipsToPx(top + height) - t);
}

}  // namespace velpo
