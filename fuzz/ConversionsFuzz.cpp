// The text <-> number conversions behind typed entry and the palette colours: no crash, no sanitizer
// report, and what one direction gives the other takes back.
#include "FuzzCheck.h"
#include "persistence/Palette.h"
#include "toolkit/Conversions.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* chars = reinterpret_cast<const char*>(data);
    for (const QString& text : {QString::fromUtf8(chars, static_cast<qsizetype>(size)),
                                QString::fromLatin1(chars, static_cast<qsizetype>(size))}) {
        std::int32_t value = 0;
        const bool valid = tw::TryStrToInt(text, value);
        try {
            const std::int32_t thrown = tw::StrToInt(text);
            FUZZ_CHECK(valid && thrown == value);
        } catch (const tw::EConvertError&) {
            FUZZ_CHECK(!valid);
        }
        if (valid) {
            std::int32_t back = 0;
            FUZZ_CHECK(tw::TryStrToInt(tw::IntToStr(value), back) && back == value);
            FUZZ_CHECK(tw::TryStrToInt(u'$' + tw::IntToHex(value, 8), back) && back == value);
        }
        try {
            const tw::TColor color = tw::StringToColor(text);
            if (valid)
                FUZZ_CHECK(color == static_cast<tw::TColor>(value));
        } catch (const tw::EConvertError&) {
            FUZZ_CHECK(!valid);
        }
        try {
            const tw::TColor color = tw::TPalette::ColorFromText(text);
            FUZZ_CHECK(color <= 0xFFFFFFu);
            FUZZ_CHECK(tw::TPalette::ColorFromText(tw::TPalette::ColorToText(color)) == color);
        } catch (const tw::EConvertError&) {
        }
    }

    // Numbers taken from the bytes themselves.
    if (size >= 9) {
        std::int64_t wide = 0;
        std::memcpy(&wide, data, sizeof wide);
        const int digits = data[8] % 40;
        const QString hex = tw::IntToHex(wide, digits);
        FUZZ_CHECK(hex.size() >= digits);
        FUZZ_CHECK(tw::IntToStr(wide) == QString::number(wide));
        double real = 0;
        std::memcpy(&real, data, sizeof real);
        const QString text = tw::FloatToStr(real);
        FUZZ_CHECK(!text.isEmpty());
        // Fifteen significant digits: close, not exact. Subnormals have fewer digits to keep, and the
        // largest values round up past the largest double.
        if (std::isfinite(real) && std::fabs(real) < 1.7976931348623e308) {
            bool ok = false;
            const double back = text.toDouble(&ok);
            FUZZ_CHECK(ok && (std::fabs(back - real) <= std::fabs(real) * 1e-14 || std::fabs(real) < 1e-290));
        }
    }
    return 0;
}
