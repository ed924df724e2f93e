// The contrast of two colours (WCAG 2.x ratio, APCA Lc) and the colour-vision simulation, against
// figures computed outside the program: the WCAG definition by hand, APCA by its published reference
// package, the simulation by a script from the paper's tables (data/, with the scripts that made them).
#include "toolkit/ColorMath.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

using namespace tw;

namespace {

TColor FromHex(const QString& rrggbb)
{
    const std::uint32_t v = rrggbb.toUInt(nullptr, 16);
    return RGB(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
}

// The tab-separated lines of a data file, comments left out; the first comment line is `header`.
std::vector<QStringList> DataRows(const char* name, QString* header = nullptr)
{
    QFile f(QStringLiteral(TINTWISE_TEST_DATA "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    std::vector<QStringList> rows;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith('#')) {
            if (header && header->isEmpty())
                *header = QString::fromUtf8(line);
            continue;
        }
        if (!line.trimmed().isEmpty())
            rows.push_back(QString::fromUtf8(line.trimmed()).split(u'\t'));
    }
    return rows;
}

TEST(Contrast, TheRatioFollowsWcagAndThePassesUseTheUnroundedRatio)
{
    struct Case {
        TColor A, B;
        int Hundredths;
        TWcagVerdict Verdict;
    };
    // Ratios from WCAG 2.2's definition in python; pairs chosen to sit either side of 3, 4.5 and 7.
    const Case cases[] = {
        {0x767676, clWhite, 454, {true, false, true, true, true}},     // 4.5422
        {0x777777, clWhite, 447, {false, false, true, false, true}},   // 4.4781
        {0x949494, clWhite, 303, {false, false, true, false, true}},   // 3.0335
        {0x959595, clWhite, 299, {false, false, false, false, false}}, // 2.9953
        {0x595959, clWhite, 700, {true, true, true, true, true}},      // 7.0047
        {0x5A5A5A, clWhite, 689, {true, false, true, true, true}},     // 6.8969
        {clBlack, clWhite, 2100, {true, true, true, true, true}},          {0x123456, 0x123456, 100, {}},
        {RGB(255, 0, 0), clWhite, 399, {false, false, true, false, true}}, // 3.9985: truncated, not 4.00
        {RGB(0x1E, 0x90, 0xFF), RGB(0xFF, 0x80, 0x00), 128, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.A << " / " << c.B);
        const double ratio = ContrastRatio(c.A, c.B);
        EXPECT_DOUBLE_EQ(ratio, ContrastRatio(c.B, c.A));
        EXPECT_EQ(ContrastHundredths(ratio), c.Hundredths);
        EXPECT_EQ(WcagVerdict(ratio), c.Verdict);
    }
    EXPECT_NEAR(RelativeLuminance(0x767676), 0.18116, 1e-5);
    // Exactly on a threshold passes it.
    EXPECT_EQ(WcagVerdict(4.5), (TWcagVerdict{true, false, true, true, true}));
    EXPECT_EQ(WcagVerdict(3.0), (TWcagVerdict{false, false, true, false, true}));
    EXPECT_EQ(WcagVerdict(7.0), (TWcagVerdict{true, true, true, true, true}));
}

TEST(Contrast, ApcaLcMatchesTheReferencePackage)
{
    QString header;
    const auto rows = DataRows("apca-lc.tsv", &header);
    // The table says which version made it; a table from another version is another test.
    EXPECT_TRUE(header.startsWith(QStringLiteral("# apca-w3 0.1.9:"))) << header.toStdString();
    ASSERT_GE(rows.size(), 60u);
    int negative = 0, zero = 0;
    for (const QStringList& r : rows) {
        ASSERT_EQ(r.size(), 3) << r.join(u' ').toStdString();
        const double want = r[2].toDouble();
        EXPECT_NEAR(ApcaContrast(FromHex(r[0]), FromHex(r[1])), want, 1e-9 * std::max(1.0, std::abs(want)))
            << r[0].toStdString() << " on " << r[1].toStdString();
        negative += want < 0;
        zero += want == 0;
    }
    // The table holds both polarities and the clipped pairs.
    EXPECT_GT(negative, 5);
    EXPECT_GE(zero, 3);
}

TColorVision VisionNamed(const QString& name)
{
    if (name == QLatin1String("protanopia"))
        return TColorVision::Protanopia;
    if (name == QLatin1String("deuteranopia"))
        return TColorVision::Deuteranopia;
    if (name == QLatin1String("tritanopia"))
        return TColorVision::Tritanopia;
    EXPECT_EQ(name, QLatin1String("achromatopsia"));
    return TColorVision::Achromatopsia;
}

TEST(ColorVision, EachSimulationGivesThePapersColours)
{
    const auto rows = DataRows("vision.tsv");
    ASSERT_GE(rows.size(), 100u);
    for (const QStringList& r : rows) {
        ASSERT_EQ(r.size(), 3);
        const TColor in = FromHex(r[0]), want = FromHex(r[2]);
        const TColorVision vision = VisionNamed(r[1]);
        EXPECT_EQ(SimulateColorVision(in, vision), want) << r.join(u' ').toStdString();
        // The image form, on a pixel with an alpha of its own, and the same colour twice in a row.
        std::uint32_t px[2] = {0x80000000u | (r[0].toUInt(nullptr, 16)),
                               0x80000000u | (r[0].toUInt(nullptr, 16))};
        SimulateColorVision(px, 2, 1, 2, vision);
        EXPECT_EQ(px[0], 0x80000000u | r[2].toUInt(nullptr, 16)) << r.join(u' ').toStdString();
        EXPECT_EQ(px[1], px[0]);
    }
    EXPECT_EQ(SimulateColorVision(0x336699, TColorVision::Normal), 0x336699u);
}

TEST(ColorVision, TheImageFormAgreesWithTheColourFormEverywhere)
{
    // A lattice through the whole cube, every channel value on some axis, rows with a stride wider than
    // the image so that a slip in the row arithmetic shows.
    constexpr int W = 64, H = 64, Stride = 70;
    for (TColorVision vision : {TColorVision::Protanopia, TColorVision::Deuteranopia,
                                TColorVision::Tritanopia, TColorVision::Achromatopsia}) {
        for (int plane = 0; plane < 64; ++plane) {
            std::vector<std::uint32_t> image(std::size_t(Stride * H), 0xDEADBEEFu);
            auto at = [](int x, int y, int plane) {
                return RGB(std::uint8_t(x * 4 + plane % 4), std::uint8_t(y * 4 + plane / 16),
                           std::uint8_t(plane * 4 + 3 - plane % 4));
            };
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    image[std::size_t(y * Stride + x)] = ToQRgb(at(x, y, plane));
            SimulateColorVision(image.data(), W, H, Stride, vision);
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x)
                    ASSERT_EQ(image[std::size_t(y * Stride + x)],
                              ToQRgb(SimulateColorVision(at(x, y, plane), vision)))
                        << int(vision) << " at " << x << ", " << y << ", plane " << plane;
                EXPECT_EQ(image[std::size_t(y * Stride + W)], 0xDEADBEEFu);
            }
        }
    }
}

} // namespace
