// Palette files of other programs as the import reads them: any bytes are either refused with a reason
// or read; what is read, written in the same format, reads back to the same colours, and a second
// writing gives the same bytes.
#include "FuzzCheck.h"
#include "persistence/PaletteExchange.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    tw::TExchangePalette palette;
    try {
        palette = tw::ReadAsePalette(bytes);
    } catch (const tw::EPaletteFormatError& e) {
        FUZZ_CHECK(!e.Message().isEmpty());
        return 0;
    }
    FUZZ_CHECK(palette.Colors.size() <= size);
    auto write = [](const tw::TExchangePalette& p) {
        std::vector<tw::TSwatch> swatches;
        for (tw::TColor c : p.Colors)
            swatches.push_back({QStringLiteral("c"), c});
        return tw::WritePaletteFile(tw::TPaletteFormat::Ase, p.Name, swatches);
    };
    const QByteArray written = write(palette);
    const tw::TExchangePalette again = tw::ReadAsePalette(written);
    FUZZ_CHECK(again.Colors == palette.Colors);
    FUZZ_CHECK(again.Converted == 0);
    FUZZ_CHECK(write(again) == written);
    return 0;
}
