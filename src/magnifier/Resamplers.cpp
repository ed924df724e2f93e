/*
 * Enlarges a block of 32-bit pixels by an integer factor, either by copying squares or by a cubic
 * filter run first along the rows and then down the columns. The filter's constructor tabulates
 * four weights for each of the M target positions within a source pixel. Enlarge walks the target
 * rows, gets four filtered source rows at a time from FilteredRow and blends them. Both share the
 * scratch buffers, which Enlarge sizes and invalidates first, so one object cannot run two
 * enlargements at once.
 */
#include "magnifier/Resamplers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tw {

namespace {

// A filter tap lies at most two pixels from the pixel being enlarged, so two repeated pixels a
// side keep it inside the row.
constexpr int Pad = 2;             // border pixels repeated on each side of an unpacked row
constexpr int RowFractionBits = 6; // kept by the horizontal pass: the values fit in 16 bits
constexpr int HorizontalShift = TMitchellEnlarger::WeightBits - RowFractionBits;
// Takes off the 14 bits of the vertical weights and the 6 that the horizontal pass left in.
constexpr int VerticalShift = TMitchellEnlarger::WeightBits + RowFractionBits;

// The kernel has negative lobes, so values beside a sharp edge can fall below 0 or rise above 255.
inline std::uint32_t Clamp8(std::int32_t v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); }

} // namespace

void EnlargeNearest(const TPixelSource& src, const TPixelTarget& dst, int M)
{
    if (M < 1 || src.Width <= 0 || src.Height <= 0)
        return;
    // Multiplied in 64 bits, so that a large block times M cannot overflow before the smaller size
    // is chosen.
    const int outW = static_cast<int>(std::min<std::int64_t>(dst.Width, std::int64_t(src.Width) * M));
    const int outH = static_cast<int>(std::min<std::int64_t>(dst.Height, std::int64_t(src.Height) * M));
    if (outW <= 0 || outH <= 0)
        return;
    for (int sy = 0, y = 0; y < outH; ++sy, y += M) {
        // Build the block's first row once, then copy it down.
        const std::uint32_t* s = src.Bits + sy * src.Stride;
        std::uint32_t* first = dst.Bits + y * dst.Stride;
        for (int sx = 0, x = 0; x < outW; ++sx) {
            const std::uint32_t v = s[sx];
            // The last square may be cut: with M = 4 and outW = 10 the squares end at 4, 8 and 10.
            const int end = std::min(x + M, outW);
            for (; x < end; ++x)
                first[x] = v;
        }
        const int rows = std::min(M, outH - y);
        for (int k = 1; k < rows; ++k)
            std::memcpy(first + k * dst.Stride, first, sizeof(std::uint32_t) * std::size_t(outW));
    }
}

// Two cubic pieces meet at 1/18 for x = 1, and the second reaches 0 at x = 2. The value at 0 is
// 8/9, so even factor 1 softens the picture slightly.
double TMitchellEnlarger::Kernel(double x)
{
    x = std::fabs(x);
    if (x < 1.0)
        return (7.0 * x * x * x - 12.0 * x * x + 16.0 / 3.0) / 6.0;
    if (x < 2.0)
        return (-7.0 / 3.0 * x * x * x + 12.0 * x * x - 20.0 * x + 32.0 / 3.0) / 6.0;
    return 0.0;
}

TMitchellEnlarger::TMitchellEnlarger(int M) : FM(M)
{
    if (M < 1)
        throw std::invalid_argument("magnification must be at least 1");
    constexpr int One = 1 << WeightBits;
    FPhases.resize(std::size_t(M));
    for (int p = 0; p < M; ++p) {
        // The centre of target pixel p, in source pixels measured from the centre of the one it lies on.
        const double t = (p + 0.5) / M - 0.5;
        TPhase& phase = FPhases[std::size_t(p)];
        // With M = 2, pixel 0 has t = -0.25 and taps -2 to 1; pixel 1 has t = 0.25 and taps -1 to
        // 2, weighted -384, 12814, 4196 and -242, which add up to 16384.
        phase.First = static_cast<int>(std::floor(t)) - 1;
        int sum = 0;
        int largest = 0;
        for (int k = 0; k < 4; ++k) {
            const int w = static_cast<int>(std::lround(Kernel(t - (phase.First + k)) * One));
            phase.W[std::size_t(k)] = static_cast<std::int16_t>(w);
            sum += w;
            if (w > phase.W[std::size_t(largest)])
                largest = k;
        }
        // Rounding may leave the sum a unit off; the largest weight absorbs it.
        phase.W[std::size_t(largest)] = static_cast<std::int16_t>(phase.W[std::size_t(largest)] + One - sum);
    }
}

const std::int16_t* TMitchellEnlarger::FilteredRow(const TPixelSource& src, int row, int outW)
{
    // Four consecutive rows fall in four different slots, so the pointers Enlarge holds together
    // stay valid. Adding 4 keeps the slot from going negative above the block: row -2 goes to slot
    // 2.
    const int slot = ((row % 4) + 4) % 4;
    std::int16_t* out = FRing.data() + std::size_t(slot) * 3 * std::size_t(outW);
    // The four rows wanted move down by one only once in M target rows; until then the filtered
    // rows are reused.
    if (FRingRow[std::size_t(slot)] == row)
        return out;
    FRingRow[std::size_t(slot)] = row;

    const int w = src.Width;
    const int padded = w + 2 * Pad;
    std::int16_t* r = FUnpacked.data();
    std::int16_t* g = r + padded;
    std::int16_t* b = g + padded;
    const std::uint32_t* s = src.Bits + std::clamp(row, 0, src.Height - 1) * src.Stride;
    for (int x = 0; x < padded; ++x) {
        const std::uint32_t v = s[std::clamp(x - Pad, 0, w - 1)];
        r[x] = static_cast<std::int16_t>((v >> 16) & 0xFF);
        g[x] = static_cast<std::int16_t>((v >> 8) & 0xFF);
        b[x] = static_cast<std::int16_t>(v & 0xFF);
    }

    std::int16_t* outR = out;
    std::int16_t* outG = out + outW;
    std::int16_t* outB = out + 2 * outW;
    // Adding half makes the shift round to nearest. A flat 200 becomes 200 * 64 = 12800 here and
    // exactly 200 again after the vertical pass.
    constexpr std::int32_t Half = 1 << (HorizontalShift - 1);
    for (int i = 0, x = 0; x < outW; ++i) {
        for (int p = 0; p < FM && x < outW; ++p, ++x) {
            const TPhase& ph = FPhases[std::size_t(p)];
            // The first pixel with First = -2 starts at index 0; the last with First = -1 ends at
            // w + 3, the padded row's last entry.
            const int k0 = i + ph.First + Pad;
            const std::int32_t w0 = ph.W[0], w1 = ph.W[1], w2 = ph.W[2], w3 = ph.W[3];
            outR[x] = static_cast<std::int16_t>(
                (w0 * r[k0] + w1 * r[k0 + 1] + w2 * r[k0 + 2] + w3 * r[k0 + 3] + Half) >> HorizontalShift);
            outG[x] = static_cast<std::int16_t>(
                (w0 * g[k0] + w1 * g[k0 + 1] + w2 * g[k0 + 2] + w3 * g[k0 + 3] + Half) >> HorizontalShift);
            outB[x] = static_cast<std::int16_t>(
                (w0 * b[k0] + w1 * b[k0 + 1] + w2 * b[k0 + 2] + w3 * b[k0 + 3] + Half) >> HorizontalShift);
        }
    }
    return out;
}

void TMitchellEnlarger::Enlarge(const TPixelSource& src, const TPixelTarget& dst)
{
    if (src.Width <= 0 || src.Height <= 0)
        return;
    const int outW = static_cast<int>(std::min<std::int64_t>(dst.Width, std::int64_t(src.Width) * FM));
    const int outH = static_cast<int>(std::min<std::int64_t>(dst.Height, std::int64_t(src.Height) * FM));
    if (outW <= 0 || outH <= 0)
        return;
    FUnpacked.resize(3 * std::size_t(src.Width + 2 * Pad));
    // Slots and colour planes are laid out by outW, so another width needs a new layout.
    if (FRingWidth != outW || FRing.size() != 4 * 3 * std::size_t(outW)) {
        FRing.assign(4 * 3 * std::size_t(outW), 0);
        FRingWidth = outW;
    }
    // The ring's contents belong to the previous block.
    FRingRow.fill(INT32_MIN);

    constexpr std::int32_t Half = 1 << (VerticalShift - 1);
    const std::size_t plane = std::size_t(outW);
    for (int r = 0, y = 0; y < outH; ++r) {
        for (int q = 0; q < FM && y < outH; ++q, ++y) {
            const TPhase& ph = FPhases[std::size_t(q)];
            const std::int16_t* h0 = FilteredRow(src, r + ph.First, outW);
            const std::int16_t* h1 = FilteredRow(src, r + ph.First + 1, outW);
            const std::int16_t* h2 = FilteredRow(src, r + ph.First + 2, outW);
            const std::int16_t* h3 = FilteredRow(src, r + ph.First + 3, outW);
            const std::int32_t w0 = ph.W[0], w1 = ph.W[1], w2 = ph.W[2], w3 = ph.W[3];
            std::uint32_t* out = dst.Bits + y * dst.Stride;
            for (int x = 0; x < outW; ++x) {
                const std::size_t gx = plane + std::size_t(x), bx = 2 * plane + std::size_t(x);
                const std::int32_t vr =
                    (w0 * h0[x] + w1 * h1[x] + w2 * h2[x] + w3 * h3[x] + Half) >> VerticalShift;
                const std::int32_t vg =
                    (w0 * h0[gx] + w1 * h1[gx] + w2 * h2[gx] + w3 * h3[gx] + Half) >> VerticalShift;
                const std::int32_t vb =
                    (w0 * h0[bx] + w1 * h1[bx] + w2 * h2[bx] + w3 * h3[bx] + Half) >> VerticalShift;
                out[x] = 0xFF000000u | (Clamp8(vr) << 16) | (Clamp8(vg) << 8) | Clamp8(vb);
            }
        }
    }
}

} // namespace tw
