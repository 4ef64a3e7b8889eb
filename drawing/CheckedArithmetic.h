#pragma once
// Integer arithmetic of the drawing code as the stored records define it: 32-bit coordinates
// and 16-bit box values, where a result that does not fit stops with the overflow error (6)
// instead of wrapping, and conversions from floating point round to the nearest whole number,
// a half to the even one.
#include "platform/Error.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace velpo::checked {

[[noreturn]] inline void overflow() { raise(err::Overflow, QStringLiteral("Overflow")); }

inline std::int32_t fit32(std::int64_t v) {
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) overflow();
    return std::int32_t(v);
}

inline std::int32_t add(std::int32_t a, std::int32_t b) { return fit32(std::int64_t(a) + b); }
inline std::int32_t sub(std::int32_t a, std::int32_t b) { return fit32(std::int64_t(a) - b); }
inline std::int32_t mul(std::int32_t a, std::int32_t b) { return fit32(std::int64_t(a) * b); }
inline std::int32_t abs(std::int32_t a) { return fit32(a < 0 ? -std::int64_t(a) : std::int64_t(a)); }

// The nearest whole number, a half to the even one (2.5 gives 2, 3.5 gives 4).
inline double roundHalfEven(double v) {
    const double r = std::round(v);  // halves away from zero
    if (std::fabs(v - std::trunc(v)) == 0.5) return 2.0 * std::round(v / 2.0);
    return r;
}

template <class Int>
Int roundTo(double v) {
    if (!std::isfinite(v)) overflow();
    const double r = roundHalfEven(v);
    if (r < double(std::numeric_limits<Int>::min()) || r > double(std::numeric_limits<Int>::max())) overflow();
    return Int(r);
}

inline std::int32_t roundTo32(double v) { return roundTo<std::int32_t>(v); }
inline std::int16_t roundTo16(double v) { return roundTo<std::int16_t>(v); }

}  // namespace velpo::checked
