/*
 * Tests the two enlargers on small in-memory pixel blocks. EnlargeNearest is compared with a
 * direct index calculation, and TMitchellEnlarger with flat input, with pixman's cubic filter and
 * with its own output after reuse or clipping. The random blocks use fixed seeds, so a failure
 * repeats on the next run.
 */
#include "magnifier/Resamplers.h"
#include "unit/magnifier/PixmanReference.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace tw;

namespace {

// Owns its pixels row by row without padding, so the stride handed out equals the width, counted
// in pixels. Source() and Target() point into Pixels, so the block must outlive whatever uses
// them.
struct Block {
    int Width, Height;
    std::vector<std::uint32_t> Pixels;
    Block(int w, int h, std::uint32_t fill = 0) : Width(w), Height(h), Pixels(std::size_t(w) * h, fill) {}
    std::uint32_t& At(int x, int y) { return Pixels[std::size_t(y) * Width + x]; }
    TPixelSource Source() const { return {Pixels.data(), Width, Height, Width}; }
    TPixelTarget Target() { return {Pixels.data(), Width, Height, Width}; }
};

Block RandomBlock(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    Block b(w, h);
    for (auto& p : b.Pixels)
        p = 0xFF000000u | (rng() & 0xFFFFFFu);
    return b;
}

int Channel(std::uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

} // namespace

TEST(EnlargeNearest, EverySourcePixelBecomesAnExactSquareAndNothingElseIsTouched)
{
    const std::uint32_t Sentinel = 0x12345678;
    for (int M : {1, 2, 3, 10}) {
        SCOPED_TRACE(M);
        const Block src = RandomBlock(7, 5, 7u + unsigned(M));
        // Four columns and three rows more than the enlarged image needs, so a write past its edge
        // overwrites a sentinel.
        Block dst(7 * M + 4, 5 * M + 3, Sentinel);
        EnlargeNearest(src.Source(), dst.Target(), M);
        for (int y = 0; y < dst.Height; ++y)
            for (int x = 0; x < dst.Width; ++x) {
                const bool inBlock = x < 7 * M && y < 5 * M;
                // Integer division maps a target pixel back to its source: with M = 3, x = 7 gives
                // source column 2.
                const std::uint32_t want =
                    inBlock ? src.Pixels[std::size_t(y / M) * 7 + std::size_t(x / M)] : Sentinel;
                ASSERT_EQ(dst.At(x, y), want) << x << "," << y;
            }
    }
}

TEST(EnlargeNearest, ClipsToASmallerTarget)
{
    const Block src = RandomBlock(6, 4, 3);
    Block full(60, 40);
    EnlargeNearest(src.Source(), full.Target(), 10);
    // Both sizes end inside an enlarged pixel: column 55 falls within the square covering 50 to
    // 59, and row 33 within 30 to 39.
    Block clipped(55, 33);
    EnlargeNearest(src.Source(), clipped.Target(), 10);
    for (int y = 0; y < clipped.Height; ++y)
        for (int x = 0; x < clipped.Width; ++x)
            ASSERT_EQ(clipped.At(x, y), full.At(x, y));
}

TEST(MitchellEnlarger, FlatAreasStayExactlyFlatForEveryFactor)
{
    // Flat input comes out unchanged only if the rounded weights still add up to exactly one at
    // each position, so a rounding slip at a single factor shows here.
    for (int M = 1; M <= 36; ++M) {
        const Block src(5, 4, 0xFF8040C0u);
        Block dst(5 * M, 4 * M);
        TMitchellEnlarger(M).Enlarge(src.Source(), dst.Target());
        for (std::uint32_t p : dst.Pixels)
            ASSERT_EQ(p, 0xFF8040C0u) << "M " << M;
    }
}

TEST(MitchellEnlarger, MatchesPixmansCubicFilterWithinOnePerChannel)
{
    // With both sides repeating the border pixel every pixel is comparable, the border included. Blocks
    // stay small at large factors, where pixman's inexact 16.16 scale would drift along the row.
    for (int M : {2, 3, 4, 5, 6, 10, 32, 36}) {
        SCOPED_TRACE(M);
        // At M = 10 the enlarged row is 230 pixels long, and at M = 36 it is 288 instead of the
        // 828 that 23 source pixels would give.
        const int w = M <= 10 ? 23 : 8, h = M <= 10 ? 17 : 7;
        const Block src = RandomBlock(w, h, 100u + unsigned(M));
        Block ours(w * M, h * M), ref(w * M, h * M);
        TMitchellEnlarger(M).Enlarge(src.Source(), ours.Target());
        twtest::PixmanCubic(src.Source(), M, 12).Enlarge(ref.Target());
        int worst = 0;
        // Only the three colour channels are compared, because the reference image's x8r8g8b8
        // format leaves the top byte undefined; our own top byte is checked separately below.
        for (std::size_t i = 0; i < ours.Pixels.size(); ++i)
            for (int shift : {0, 8, 16})
                worst =
                    std::max(worst, std::abs(Channel(ours.Pixels[i], shift) - Channel(ref.Pixels[i], shift)));
        EXPECT_LE(worst, 1);
        EXPECT_EQ(ours.Pixels[0] >> 24, 0xFFu);
    }
}

TEST(MitchellEnlarger, ReuseForBlocksOfOtherSizesGivesTheSameAsAFreshOne)
{
    TMitchellEnlarger reused(4);
    // The sizes grow and shrink in each direction and then return to the first, so buffers or
    // weights left from an earlier block would show up as a difference.
    for (auto [w, h] : {std::pair{9, 7}, {30, 3}, {2, 11}, {9, 7}}) {
        const Block src = RandomBlock(w, h, unsigned(w * 31 + h));
        Block a(w * 4, h * 4), b(w * 4, h * 4);
        reused.Enlarge(src.Source(), a.Target());
        TMitchellEnlarger(4).Enlarge(src.Source(), b.Target());
        ASSERT_EQ(a.Pixels, b.Pixels) << w << "x" << h;
    }
}

TEST(MitchellEnlarger, ClipsToASmallerTargetAndKeepsItsPixels)
{
    const Block src = RandomBlock(8, 6, 11);
    Block full(8 * 6, 6 * 6);
    TMitchellEnlarger(6).Enlarge(src.Source(), full.Target());
    Block clipped(45, 31);
    TMitchellEnlarger(6).Enlarge(src.Source(), clipped.Target());
    for (int y = 0; y < clipped.Height; ++y)
        for (int x = 0; x < clipped.Width; ++x)
            ASSERT_EQ(clipped.At(x, y), full.At(x, y));
}

TEST(MitchellEnlarger, RefusesAFactorBelowOne)
{
    EXPECT_THROW(TMitchellEnlarger(0), std::invalid_argument);
    EXPECT_THROW(TMitchellEnlarger(-2), std::invalid_argument);
}
