#pragma once
// Palette files of other programs as the import reads them: any bytes are either refused with a reason
// or read; what is read, written in the same format, reads back to the same colours, and a second
// writing gives the same bytes.
#include "FuzzCheck.h"
#include "persistence/PaletteExchange.h"

#include <cstddef>
#include <cstdint>

inline int CheckPaletteRoundTrip(const std::uint8_t* data, std::size_t size,
                                 tw::TExchangePalette (*read)(const QByteArray&), tw::TPaletteFormat format)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    tw::TExchangePalette palette;
    try {
        palette = read(bytes);
    } catch (const tw::EPaletteFormatError& e) {
        FUZZ_CHECK(!e.Message().isEmpty());
        return 0;
    }
    FUZZ_CHECK(palette.Colors.size() <= size);
    auto write = [format](const tw::TExchangePalette& p) {
        std::vector<tw::TSwatch> swatches;
        for (tw::TColor c : p.Colors)
            swatches.push_back({QStringLiteral("c"), c});
        return tw::WritePaletteFile(format, p.Name, swatches);
    };
    const QByteArray written = write(palette);
    const tw::TExchangePalette again = read(written);
    FUZZ_CHECK(again.Colors == palette.Colors);
    FUZZ_CHECK(again.Converted == 0);
    FUZZ_CHECK(write(again) == written);
    return 0;
}
