#pragma once
// pixman's separable cubic filter (its cubic kernel is Mitchell-Netravali with B = C = 1/3): the reference
// the enlarger is held against in tests and benchmarks. Never linked into the program.
#include "magnifier/Resamplers.h"

#include <cstdlib>
#include <pixman.h>

namespace twtest {

class PixmanCubic {
public:
    // Source pixels beyond the border repeat the border pixel, as the enlarger's do.
    // 1/M is exact in pixman's 16.16 only for powers of two; for other factors its error grows along
    // the row, so comparisons keep the enlarged block small.
    PixmanCubic(const tw::TPixelSource& src, int M, int subsampleBits)
    {
        FSource = pixman_image_create_bits(PIXMAN_x8r8g8b8, src.Width, src.Height,
                                           const_cast<std::uint32_t*>(src.Bits), int(src.Stride * 4));
        pixman_transform_t t;
        const pixman_fixed_t scale = pixman_double_to_fixed(1.0 / M);
        pixman_transform_init_scale(&t, scale, scale);
        pixman_image_set_transform(FSource, &t);
        int n = 0;
        pixman_fixed_t* params = pixman_filter_create_separable_convolution(
            &n, scale, scale, PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_IMPULSE,
            PIXMAN_KERNEL_IMPULSE, subsampleBits, subsampleBits);
        pixman_image_set_filter(FSource, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
        std::free(params);
        pixman_image_set_repeat(FSource, PIXMAN_REPEAT_PAD);
    }
    ~PixmanCubic() { pixman_image_unref(FSource); }
    PixmanCubic(const PixmanCubic&) = delete;
    PixmanCubic& operator=(const PixmanCubic&) = delete;

    void Enlarge(const tw::TPixelTarget& dst)
    {
        pixman_image_t* d =
            pixman_image_create_bits(PIXMAN_x8r8g8b8, dst.Width, dst.Height, dst.Bits, int(dst.Stride * 4));
        pixman_image_composite32(PIXMAN_OP_SRC, FSource, nullptr, d, 0, 0, 0, 0, 0, 0, dst.Width, dst.Height);
        pixman_image_unref(d);
    }

private:
    pixman_image_t* FSource = nullptr;
};

} // namespace twtest
