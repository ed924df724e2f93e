// Paste held against an independent CSS Color 4 parser: data/css-colors.tsv holds texts and the bytes it
// gave them (see tools/css-reference), out-of-gamut colours, refusals and the oklch() copy texts included.
#include "pickers/ColorText.h"

#include <QFile>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>

using namespace tw;

namespace {

struct TRow {
    QString Text;
    bool Refused = false;
    int Bytes[3] = {};
    double Exact[3] = {}; // the reference's unrounded channels on the 0..255 scale
    double Alpha = 1;
    QString CopyOf; // for an oklch() copy text: the colour it was written for, #rrggbb
};

std::vector<TRow> ReadTable()
{
    QFile file(QStringLiteral(TINTWISE_SOURCE_DIR "/tests/unit/pickers/data/css-colors.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<TRow> rows;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith("# "))
            continue;
        const QStringList f = QString::fromUtf8(line).split(u'\t');
        TRow row;
        row.Text = f[0];
        if (f.size() == 2 && f[1] == u"refused") {
            row.Refused = true;
        } else {
            const QStringList bytes = f[1].split(u' '), exact = f[2].split(u' ');
            for (int i = 0; i < 3; ++i) {
                row.Bytes[i] = bytes[i].toInt();
                row.Exact[i] = exact[i].toDouble();
            }
            row.Alpha = f[3].toDouble();
            if (f.size() > 4)
                row.CopyOf = f[4].mid(QStringLiteral("copy of ").size());
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(CssReference, PasteReadsEveryTextAsTheReferenceDoes)
{
    const std::vector<TRow> rows = ReadTable();
    ASSERT_GT(rows.size(), 1000u);
    int refused = 0, mapped = 0, dropped = 0;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text.toStdString());
        const TColorReading r = ReadColorText(row.Text);
        // Refused on purpose: a fully transparent black has no colour to paste, and an infinite channel is
        // no figure to paste either (CSS would clamp it).
        if (row.Text == u"transparent" || row.Text == u"rgb(calc(255 / 0) 0 0)") {
            EXPECT_FALSE(r.Color);
            continue;
        }
        if (row.Refused) {
            ++refused;
            EXPECT_FALSE(r.Color);
            continue;
        }
        ASSERT_TRUE(r.Color);
        const int got[3] = {RedByte(*r.Color), GreenByte(*r.Color), BlueByte(*r.Color)};
        for (int i = 0; i < 3; ++i) {
            // A channel a hair from a half may round either way: the last bits of two routes differ.
            if (std::abs(row.Exact[i] - std::floor(row.Exact[i]) - 0.5) < 1e-4)
                EXPECT_NEAR(got[i], row.Exact[i], 0.5 + 1e-4) << "channel " << i;
            else
                EXPECT_EQ(got[i], row.Bytes[i]) << "channel " << i << " (reference " << row.Exact[i] << ")";
        }
        EXPECT_EQ(r.AlphaDropped, row.Alpha < 1);
        mapped += r.Mapped;
        dropped += r.AlphaDropped;
        if (!row.CopyOf.isEmpty()) {
            // The reference reads the copy text back as the colour it was written for, and Copy as writes
            // that very text.
            const TColor origin = *ColorFromText(row.CopyOf);
            EXPECT_EQ(*r.Color, origin);
            EXPECT_EQ(ColorToCopyText(origin, TCopyFormat::Oklch), row.Text);
        }
    }
    // The table reaches every side.
    EXPECT_GT(refused, 50);
    EXPECT_GT(mapped, 100);
    EXPECT_GT(dropped, 100);
}

} // namespace
