#pragma once
// Enlargement of a block of 32-bit pixels (QImage::Format_RGB32 words, 0xffRRGGBB) by an integer factor
// M: source pixel (x, y) lands on the M x M square whose top-left corner is (x * M, y * M). What lies
// beyond the target is clipped; target pixels beyond the enlarged block are left as they are.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tw {

struct TPixelSource {
    const std::uint32_t* Bits;
    int Width;
    int Height;
    std::ptrdiff_t Stride; // in pixels
};

struct TPixelTarget {
    std::uint32_t* Bits;
    int Width;
    int Height;
    std::ptrdiff_t Stride; // in pixels
};

// Every source pixel becomes a square of M x M copies of itself. M < 1 does nothing.
void EnlargeNearest(const TPixelSource& src, const TPixelTarget& dst, int M);

// The Mitchell-Netravali cubic (B = C = 1/3, radius 2) sampled at the centres of the target pixels. Its
// weights repeat with period M, so they are worked out once, here, for the factor; pixels beyond the
// border of the block repeat the border pixel. The result is opaque.
class TMitchellEnlarger {
public:
    // Weights are fixed point with this many fraction bits; the four of a phase add up to exactly one,
    // so a flat area stays exactly flat.
    static constexpr int WeightBits = 14;

    struct TPhase {
        int First; // offset of the first of the four source taps from the pixel the target pixel lies on
        std::array<std::int16_t, 4> W;
    };

    explicit TMitchellEnlarger(int M); // M >= 1, else std::invalid_argument
    int Factor() const { return FM; }
    // Target pixel p of every M (counted from the block's left or top edge) uses FPhases[p].
    const std::vector<TPhase>& Phases() const { return FPhases; }
    void Enlarge(const TPixelSource& src, const TPixelTarget& dst);

    // The kernel itself, for |x| < 2.
    static double Kernel(double x);

private:
    const std::int16_t* FilteredRow(const TPixelSource& src, int row, int outW);

    int FM;
    std::vector<TPhase> FPhases;
    // Scratch kept between calls: one source row unpacked into red, green and blue planes with two
    // repeated border pixels each side, and a ring of four horizontally filtered rows (planar, with
    // 6 fraction bits) keyed by the source row they hold.
    std::vector<std::int16_t> FUnpacked;
    std::vector<std::int16_t> FRing;
    std::array<int, 4> FRingRow{};
    int FRingWidth = 0;
};

} // namespace tw
