// .gpl palettes: refused with a reason, or read and written back to the same colours and bytes.
#include "PaletteRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return CheckPaletteRoundTrip(data, size, &tw::ReadGplPalette, tw::TPaletteFormat::Gpl);
}
