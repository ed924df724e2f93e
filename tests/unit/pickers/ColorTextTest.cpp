// The copy formats and the reader of colour text.
#include "pickers/ColorText.h"

#include "magnifier/ColorNames.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// Checks colour text in both directions: ColorToCopyText writes a colour in each copy format, and
// ColorFromText reads pasted text back. The reference table serves twice, for the exact hsl()
// texts and for the round trip through every format. Further tables list text that must be read,
// with its colour, and text that must be refused, among it numbers that overflow and calc() nested
// too deeply. The rest holds the lists of colour names against each other and checks what
// ReadColorText reports beside the colour, such as dropped alpha or the reason for a refusal.
struct TReference {
    std::uint8_t R, G, B;
    const char* Hsl;
};

// Computed with python3 from the published formulas, apart from this code: hsl() from the CSS Color 4
// rgbToHsl in exact fractions, rounded half up. Rows 16-19 and the two after the primaries' block hold
// exact halves, where half up and half to even part ways. (The oklch() texts are held against an
// independent implementation in CssReferenceTest.)
const TReference References[] = {
    {0x00, 0x00, 0x00, "hsl(0, 0%, 0%)"},
    {0xFF, 0xFF, 0xFF, "hsl(0, 0%, 100%)"},
    {0x80, 0x80, 0x80, "hsl(0, 0%, 50%)"},
    {0xFF, 0x00, 0x00, "hsl(0, 100%, 50%)"},
    {0x00, 0xFF, 0x00, "hsl(120, 100%, 50%)"},
    {0x00, 0x00, 0xFF, "hsl(240, 100%, 50%)"},
    {0xFF, 0xFF, 0x00, "hsl(60, 100%, 50%)"},
    {0x00, 0xFF, 0xFF, "hsl(180, 100%, 50%)"},
    {0xFF, 0x00, 0xFF, "hsl(300, 100%, 50%)"},
    {0x1E, 0x90, 0xFF, "hsl(210, 100%, 56%)"},
    {0x66, 0x33, 0x99, "hsl(270, 50%, 40%)"},
    {0xFF, 0x80, 0x00, "hsl(30, 100%, 50%)"},
    {0x01, 0x02, 0x03, "hsl(210, 50%, 1%)"},
    {0xFE, 0xFF, 0xFF, "hsl(180, 100%, 100%)"},
    {0x7F, 0x7F, 0x80, "hsl(240, 0%, 50%)"},
    {0x03, 0x05, 0x4D, "hsl(238, 93%, 16%)"},
    {0x03, 0x0A, 0x4D, "hsl(234, 93%, 16%)"},
    {0x03, 0x0F, 0x4D, "hsl(230, 93%, 16%)"},
    {0x03, 0x14, 0x4D, "hsl(226, 93%, 16%)"},
    {0xC1, 0x07, 0x6D, "hsl(327, 93%, 39%)"},
    {0x9C, 0xF2, 0x15, "hsl(83, 89%, 52%)"},
    {0x82, 0x11, 0x9C, "hsl(289, 80%, 34%)"},
    {0xD9, 0x31, 0x3F, "hsl(355, 69%, 52%)"},
    {0x64, 0xA1, 0x5C, "hsl(113, 27%, 50%)"},
    {0xB7, 0xF0, 0x35, "hsl(78, 86%, 57%)"},
    {0x32, 0xB6, 0xD4, "hsl(191, 65%, 51%)"},
    {0xB4, 0x60, 0x52, "hsl(9, 40%, 51%)"},
    {0xEB, 0x25, 0x24, "hsl(0, 83%, 53%)"},
    {0xCE, 0x23, 0x41, "hsl(349, 71%, 47%)"},
    {0x14, 0x58, 0x27, "hsl(137, 63%, 21%)"},
    {0x71, 0xD9, 0xE4, "hsl(186, 68%, 67%)"},
    {0xDF, 0xFC, 0xF7, "hsl(170, 83%, 93%)"},
    {0xE2, 0x1D, 0xFD, "hsl(293, 98%, 55%)"},
    {0x90, 0x56, 0x18, "hsl(31, 71%, 33%)"},
    {0xD1, 0xC0, 0xEA, "hsl(264, 50%, 84%)"},
    {0x09, 0xF4, 0x70, "hsl(146, 93%, 50%)"},
    {0xDB, 0xB3, 0x20, "hsl(47, 75%, 49%)"},
    {0x42, 0x3F, 0x2F, "hsl(51, 17%, 22%)"},
    {0x77, 0x5F, 0x45, "hsl(31, 27%, 37%)"},
    {0x78, 0x01, 0x00, "hsl(1, 100%, 24%)"},
    {0x78, 0x00, 0x01, "hsl(0, 100%, 24%)"},
};

TEST(ColorText, HslMatchesTheReferenceFigures)
{
    // For 1E90FF the largest channel is 255 and the smallest 30. Lightness is (255 + 30) / 510, or
    // 55.9%, and saturation 225 / (510 - 285), or 100%. Blue is largest, so the hue is 60 * (4 +
    // (30 - 144) / 225) = 209.6. Rounded, that gives "hsl(210, 100%, 56%)".
    for (const TReference& r : References) {
        const TColor c = RGB(r.R, r.G, r.B);
        EXPECT_EQ(ColorToCopyText(c, TCopyFormat::Hsl).toStdString(), r.Hsl);
    }
}

TEST(ColorText, EveryCopyFormat)
{
    const TColor dodger = RGB(0x1E, 0x90, 0xFF);
    // The decimal form is the colour's own number with red in the lowest byte: 30 + 144 * 256 +
    // 255 * 65536 = 16748574. The hex forms put red first, so the decimal number is not simply
    // 0x1E90FF written in base ten.
    const std::pair<TCopyFormat, const char*> cases[] = {
        {TCopyFormat::HashHex, "#1E90FF"},
        {TCopyFormat::Hex, "1E90FF"},
        {TCopyFormat::Rgb, "rgb(30, 144, 255)"},
        {TCopyFormat::Hsl, "hsl(210, 100%, 56%)"},
        {TCopyFormat::Oklch, "oklch(65.2% 0.19012 253.21)"},
        {TCopyFormat::Hex0x, "0x1E90FF"},
        {TCopyFormat::Decimal, "16748574"},
    };
    for (const auto& [format, text] : cases) {
        EXPECT_EQ(ColorToCopyText(dodger, format).toStdString(), text);
        // The top byte plays no part.
        EXPECT_EQ(ColorToCopyText(dodger | 0x7F000000u, format).toStdString(), text);
        // Each key names its format again, whatever the case.
        EXPECT_EQ(CopyFormatFromKey(QString::fromLatin1(CopyFormatInfo(format).Key).toUpper()), format);
    }
    // Equals the number of rows above. A new format fails here until it has a row of its own.
    EXPECT_EQ(CopyFormats().size(), 7u);
    // An unknown or empty key gives no format at all, not a default one.
    EXPECT_FALSE(CopyFormatFromKey(QStringLiteral("cmyk")));
    EXPECT_FALSE(CopyFormatFromKey(QString()));
}

TEST(ColorText, EveryCopyFormatReadsBack)
{
    for (const TReference& r : References) {
        const TColor c = RGB(r.R, r.G, r.B);
        // A decimal value can come out with six digits and then reads as hex. The colour 01 02 03
        // is 1 + 2 * 256 + 3 * 65536 = 197121, which pastes as red 19, green 71, blue 21.
        for (const TCopyFormatInfo& f : CopyFormats()) {
            const auto back = ColorFromText(ColorToCopyText(c, f.Format));
            ASSERT_TRUE(back) << f.Key;
            // The text "hsl(210, 100%, 56%)" made from 30, 144, 255 reads back as 31, 143, 255.
            // One percent is 2.55 steps of a channel, so whole steps may be off by up to 3.
            if (f.Format == TCopyFormat::Hsl) {
                // Whole percent cannot hold every colour: one step of 2.55 per channel at most.
                for (auto [a, b] :
                     {std::pair{RedByte(*back), r.R}, {GreenByte(*back), r.G}, {BlueByte(*back), r.B}})
                    EXPECT_LE(std::abs(int(a) - int(b)), 3) << ColorToCopyText(c, f.Format).toStdString();
            } else if (f.Format == TCopyFormat::Decimal && ColorToCopyText(c, f.Format).size() == 6) {
                // Six digits are RRGGBB first: a decimal value of six digits reads as hex.
                EXPECT_EQ(*back, ColorFromText(QStringLiteral("#") + ColorToCopyText(c, f.Format)));
            } else {
                // The remaining formats must give back the very same colour, oklch() included, so
                // its text has to carry enough digits for that.
                EXPECT_EQ(*back, c) << ColorToCopyText(c, f.Format).toStdString();
            }
        }
    }
}

TEST(ColorText, PasteAcceptsTheCssForms)
{
    // Without a prefix the number of digits decides: "197121" has six and is hex, "12345" and
    // "16748574" are decimal. Short hex doubles each digit, so "#f80" is FF8800, and a fourth or
    // eighth digit is alpha, which is left out. Hues wrap round: -60 and 660 both mean 300 and
    // give 201, 156, 201. Lightness over 100% counts as 100%.
    struct Case {
        const char* text;
        // Holds red in the low byte. "12345" is 0x3039, so it stands for red 0x39, green 0x30 and
        // no blue.
        TColor expected;
    };
    // hsl() expectations from python3's colorsys.hls_to_rgb, rounded half up.
    const Case cases[] = {
        {"#1e90ff", RGB(30, 144, 255)},
        {"  #1E90FF\n", RGB(30, 144, 255)},
        {"#f80", RGB(0xFF, 0x88, 0x00)},
        {"#f80c", RGB(0xFF, 0x88, 0x00)},
        {"#1e90ff80", RGB(30, 144, 255)},
        {"1E90FF", RGB(30, 144, 255)},
        {"0x1E90FF", RGB(30, 144, 255)},
        {"16748574", RGB(30, 144, 255)},
        {"0", RGB(0, 0, 0)},
        {"12345", TColor(12345)},
        {"197121", RGB(0x19, 0x71, 0x21)},
        {"rgb(30, 144, 255)", RGB(30, 144, 255)},
        {"rgb(30 144 255)", RGB(30, 144, 255)},
        {"RGBA(30,144,255,0.5)", RGB(30, 144, 255)},
        {"rgb(30 144 255 / 50%)", RGB(30, 144, 255)},
        {"rgb(30 144 255/.5)", RGB(30, 144, 255)},
        {"rgb(100%, 50%, 0%)", RGB(255, 128, 0)},
        {"rgb(none 144 255)", RGB(0, 144, 255)},
        {"hsl(210, 100%, 56%)", RGB(31, 143, 255)},
        {"hsl(210deg 100% 56%)", RGB(31, 143, 255)},
        {"hsla(0.5turn, 50%, 25%, 1)", RGB(32, 96, 96)},
        {"hsl(120 50 25)", RGB(32, 96, 32)},
        {"hsl(-60, 30%, 70%)", RGB(201, 156, 201)},
        {"hsl(660 30% 70% / 0.2)", RGB(201, 156, 201)},
        {"oklch(62.8% 0.2577 29.23)", RGB(255, 0, 0)},
        {"oklch(0.628 0.2577 29.23deg)", RGB(255, 0, 0)},
        {"oklch(65.2% 0.19012 253.21 / 0.4)", RGB(30, 144, 255)},
        {"oklch(100% 0 0)", RGB(255, 255, 255)},
        {"oklch(150% 0 0)", RGB(255, 255, 255)},
        {"rebeccapurple", RGB(0x66, 0x33, 0x99)},
        {" DodgerBlue ", RGB(30, 144, 255)},
        {"grey", RGB(128, 128, 128)},
        {"lightgoldenrodyellow", RGB(0xFA, 0xFA, 0xD2)},
    };
    for (const Case& c : cases) {
        const auto color = ColorFromText(QString::fromLatin1(c.text));
        ASSERT_TRUE(color) << c.text;
        EXPECT_EQ(*color, c.expected)
            << c.text << " gave " << ColorToCopyText(*color, TCopyFormat::Hex).toStdString();
    }
}

TEST(ColorText, PasteRefusesJunk)
{
    // Each text misses an accepted form by little. 16777216 is one more than the largest colour,
    // 0xFFFFFF. Commas and spaces must not be mixed, and a fourth value after spaces needs a
    // slash. An angle unit fits only a hue, and a hue takes no percent sign. A colour inside a
    // longer sentence is refused as well, since the whole text has to be the colour.
    for (const char* junk : {"",
                             "   ",
                             "#",
                             "#12",
                             "#12345",
                             "#1234567",
                             "#ggg",
                             "1E90FG",
                             "0x1E90F",
                             "0x1E90FF00",
                             "16777216",
                             "999999999",
                             "-1",
                             "rgb(1, 2)",
                             "rgb(1, 2, 3, 4, 5)",
                             "rgb(1 2 3 4)",
                             "rgb(1, 2 3)",
                             "rgb(1 2 3 /)",
                             "rgb(1 2 3 / 4 5)",
                             "rgb 1 2 3",
                             "rgb(1deg 2 3)",
                             "rgb(1 2 3 / 4deg)",
                             "rgb(a b c)",
                             "rgb(1e999 0 0)",
                             "hsl(10% 20% 30%)",
                             "hsl(10 20deg 30%)",
                             "oklch(50% 0.1 10%)",
                             "(1 2 3)",
                             "rebecca purple",
                             "transparent",
                             "fuchia",
                             "dodgerblue2",
                             "the colour is #ff0000"}) {
        EXPECT_FALSE(ColorFromText(QString::fromLatin1(junk))) << junk;
    }
}

// 1e999 is beyond a double from the start, whereas 1e300 fits until it is cubed, and 1e307 turns
// overflow when multiplied by 360. Converting such a result to a channel byte would have no
// defined value. The white at the end is independent of the hue, as its lightness is 100%, so it
// shows only that a huge finite angle is accepted.
TEST(ColorText, PasteRefusesNumbersThatAreNotFinite)
{
    // As written, or once the arithmetic overflows: a huge chroma cubed, a huge angle made degrees.
    for (const char* text :
         {"rgb(inf 0 0)", "rgb(nan 0 0)", "rgb(1e999% 0 0)", "oklch(50% 1e300 0)", "oklch(50% 1e300 90)",
          "oklch(50% 1e300% 0)", "oklch(50% 0.1 1e308rad)", "oklch(50% 0.1 1e307turn)",
          "hsl(1e308rad 50% 50%)", "hsl(1e307turn 0% 50%)", "hsl(1e999 50% 50%)", "rgb(1e300 -1e300 0)"})
        EXPECT_FALSE(ColorFromText(QString::fromLatin1(text))) << text;
    // A large but finite hue is only a hue.
    EXPECT_EQ(ColorFromText(QStringLiteral("hsl(1e300 0% 100%)")), RGB(255, 255, 255));
}

TEST(ColorText, CssNamesAreTheStandardsAndNameTheirColours)
{
    const auto names = CssNamedColors();
    EXPECT_EQ(names.size(), 148u);
    // Strictly ascending, so a name entered twice fails here as surely as one out of order.
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(QLatin1String(names[i - 1].Name), QLatin1String(names[i].Name));
    for (const TCssNamedColor& n : names) {
        // The table keeps red in the high byte, the reverse of TColor, so the value is taken apart
        // and put together again. The casts cut off what lies above each byte.
        const TColor c =
            RGB(std::uint8_t(n.RRGGBB >> 16), std::uint8_t(n.RRGGBB >> 8), std::uint8_t(n.RRGGBB));
        EXPECT_EQ(ColorFromText(QString::fromLatin1(n.Name)), c) << n.Name;
        // Shared values take the first name.
        EXPECT_LE(CssNameOf(c), QLatin1String(n.Name));
    }
    // Aqua and cyan are one colour, and so are gray and grey, and fuchsia and magenta. The name
    // that comes first in the alphabet is the one given back.
    EXPECT_EQ(CssNameOf(RGB(0, 255, 255)), QStringLiteral("aqua"));
    EXPECT_EQ(CssNameOf(RGB(128, 128, 128)), QStringLiteral("gray"));
    EXPECT_EQ(SwatchNameOf(RGB(255, 0, 255)), QStringLiteral("fuchsia"));
    // Without a CSS name a swatch falls back to the six hex digits, without the hash sign.
    EXPECT_EQ(SwatchNameOf(RGB(255, 128, 0)), QStringLiteral("FF8000"));
}

TEST(ColorText, EveryReadoutNameIsTheColourItsCssSpellingPastes)
{
    const auto list = WebColors();
    const auto css = CssNamedColors();
    // The two lists are walked with one index, row i of each standing for the same colour.
    // Different lengths must stop the test before css is read past its end.
    ASSERT_EQ(list.size(), css.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto pasted = ColorFromText(QString::fromLatin1(css[i].Name));
        ASSERT_TRUE(pasted) << css[i].Name;
        // Rows without a readout name are passed over; their CSS name still has to paste as a
        // colour.
        if (list[i].Readout) {
            EXPECT_EQ(ColorNameOf(*pasted).toStdString(), list[i].Readout) << css[i].Name;
        }
    }
}

} // namespace

namespace {

TEST(ColorText, AReadingSaysWhatPasteDroppedOrChanged)
{
    struct Case {
        const char* text;
        bool alphaDropped, mapped;
    };
    // Alpha counts as dropped only when it was less than full: "80" and the short "c" lose
    // something, "ff" and 1 do not. Mapped marks colours outside sRGB that had to be moved into
    // it, such as full display-p3 red; color(srgb 1 0 0) fits as it is. The lab() row needs both
    // flags at once.
    for (const Case c : {Case{"#1e90ff80", true, false}, Case{"#1e90ffff", false, false},
                         Case{"#f80c", true, false}, Case{"hsla(210, 100%, 56%, 1)", false, false},
                         Case{"rgb(30 144 255 / 0.5)", true, false}, Case{"color(display-p3 1 0 0)", false, true},
                         Case{"color(srgb 1 0 0)", false, false}, Case{"lab(50 150 -20 / 10%)", true, true},
                         Case{"oklch(70% 0.1 200)", false, false}}) {
        const TColorReading r = ReadColorText(QString::fromLatin1(c.text));
        ASSERT_TRUE(r.Color) << c.text;
        EXPECT_EQ(r.AlphaDropped, c.alphaDropped) << c.text;
        EXPECT_EQ(r.Mapped, c.mapped) << c.text;
        EXPECT_TRUE(r.Refusal.isEmpty());
    }
    // What CSS takes as a colour but carries none to paste says why; other junk says nothing itself.
    for (const char* keyword : {"transparent", "currentColor", "Canvas", "ButtonText", "windowtext"}) {
        const TColorReading r = ReadColorText(QString::fromLatin1(keyword));
        // These keywords depend on the page or the system, or are wholly see-through, so there is
        // no colour to hand over. The refusal text is what sets them apart from plain junk.
        EXPECT_FALSE(r.Color) << keyword;
        EXPECT_FALSE(r.Refusal.isEmpty()) << keyword;
    }
    EXPECT_TRUE(ReadColorText(QStringLiteral("nocolour")).Refusal.isEmpty());
}

TEST(ColorText, CalcNestsWithinALimit)
{
    // The inner part is 5 * 2 = 10, added to the bracketed 10, which makes 20. Plain brackets and
    // nested calc() may be mixed.
    EXPECT_EQ(ColorFromText(QStringLiteral("rgb(calc((((10)) + calc(calc(5) * 2))) 0 0)")), RGB(20, 0, 0));
    // Deep nesting is refused, not followed down the stack.
    QString deep = QStringLiteral("rgb(");
    // Every level is closed again below, so the text is well formed and the depth of 5000 is the
    // one thing to refuse it for. A reader that called itself once per level without a limit could
    // run out of stack.
    for (int i = 0; i < 5000; ++i)
        deep += QStringLiteral("calc(");
    EXPECT_FALSE(ColorFromText(deep + QStringLiteral("1") + QString(5000, u')') + QStringLiteral(" 0 0)")));
}

} // namespace
