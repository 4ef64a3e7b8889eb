#pragma once
// Colours are kept as the program's 0x00BBGGRR longs and converted only at the edge.
#include <QColor>
#include <cstdint>

namespace velpo {

using VbColour = std::int32_t;

constexpr VbColour vbRgb(int r, int g, int b) { return (b << 16) | (g << 8) | r; }
inline QColor toQColor(VbColour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline VbColour fromQColor(const QColor& c) { return vbRgb(c.red(), c.green(), c.blue()); }
// 0xAARRGGBB as stored in a 32-bit QImage.
constexpr std::uint32_t toArgb32(VbColour c) {
    return 0xFF000000u | (std::uint32_t(c & 0xFF) << 16) | (std::uint32_t(c) & 0xFF00u) | ((std::uint32_t(c) >> 16) & 0xFFu);
}
constexpr VbColour fromArgb32(std::uint32_t p) { return vbRgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

namespace colours {
constexpr VbColour Black = 0x000000;
constexpr VbColour White = 0xFFFFFF;
constexpr VbColour Green = 0x00FF00;     // highlight under the scan cursor
constexpr VbColour Blue = 0xFF0000;      // drawing command in progress
constexpr VbColour Red = 0x0000FF;       // edit command in progress
constexpr VbColour Magenta = 0xFF00FF;   // cursor on the command in progress
constexpr VbColour Yellow = 0x00FFFF;
constexpr VbColour Teal = 0x808000;      // the full-screen windows' background
constexpr VbColour LightGrey = 0xC0C0C0;
}  // namespace colours

}  // namespace velpo
