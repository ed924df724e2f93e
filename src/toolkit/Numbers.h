#pragma once
// Rounding and integer helpers with the exact semantics the colour arithmetic relies on.
#include <cmath>
#include <cstdint>

namespace tw {

// Nearest integer, an exact half to the even neighbour (0.5 -> 0, 127.5 -> 128).
inline std::int64_t Round(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }

// a * b / c with a 64-bit intermediate, halves rounded away from zero; -1 when c is 0 or the result
// does not fit in 32 bits.
constexpr std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    const std::int64_t p = std::int64_t(a) * b;
    std::int64_t q = p / c;
    const std::int64_t r = p % c;
    if (2 * (r < 0 ? -r : r) >= (c < 0 ? -std::int64_t(c) : c))
        q += ((p < 0) != (c < 0)) ? -1 : 1;
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return static_cast<std::int32_t>(q);
}

} // namespace tw
