// Palette files of other programs: round trips, conversions, damaged files and real GIMP palettes.
#include "persistence/PaletteExchange.h"

#include "FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace tw;

namespace {

// Names the colours c0, c1, c2 and so on by position, so equal colours still get distinct names.
// s.size() is read before push_back adds the entry, which is why numbering starts at 0.
std::vector<TSwatch> Swatches(const std::vector<TColor>& colors)
{
    std::vector<TSwatch> s;
    for (TColor c : colors)
        s.push_back({QStringLiteral("c%1").arg(s.size()), c});
    return s;
}

TEST(PaletteExchange, GplAndAseRoundTripsKeepTheNameAndTheColoursInOrder)
{
    struct Case {
        QString name;
        std::vector<TColor> colors;
    };
    // Each palette puts a different strain on the round trip. The emoji lies outside the BMP, so
    // it takes two UTF-16 units. "Same twice" must come back with its duplicate, as a reader that
    // merged equal colours would change the count.
    const Case cases[] = {
        {QStringLiteral("Warm"), {RGB(255, 128, 0), RGB(255, 0, 0)}},
        {QStringLiteral("Ünïcødé 色 \U0001F3A8"), {RGB(1, 2, 3)}},
        {QStringLiteral("Same twice"), {RGB(9, 9, 9), RGB(9, 9, 9), RGB(0, 0, 0), RGB(255, 255, 255)}},
        {QStringLiteral("Sixteen"),
         {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x808080, 0x010203, 0xFEFDFC, 0x7F7F7F, 0x123456, 0x654321,
          0xABCDEF, 0xFEDCBA, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0x0F0F0F}},
    };
    // ReadPaletteFile gets only the bytes, never the format, so this also shows that it tells GPL
    // and ASE apart by content. Converted must stay 0 because both formats carry RGB values that
    // need no change of colour model.
    for (TPaletteFormat format : {TPaletteFormat::Gpl, TPaletteFormat::Ase}) {
        for (const Case& c : cases) {
            const QByteArray bytes = WritePaletteFile(format, c.name, Swatches(c.colors));
            const TExchangePalette back = ReadPaletteFile(bytes);
            EXPECT_EQ(back.Name, c.name);
            EXPECT_EQ(back.Colors, c.colors) << c.name.toStdString();
            EXPECT_EQ(back.Converted, 0);
        }
    }
}

TEST(PaletteExchange, GplIsWhatGimpWrites)
{
    // The line break in the name has to become a space: written as it is, "lines" would start a
    // line of its own inside the header. Components are padded to three characters, so 0 becomes "
    // 0" and the columns line up.
    const QByteArray bytes = WritePaletteFile(
        TPaletteFormat::Gpl, QStringLiteral("Two\nlines"),
        {{QStringLiteral("aqua"), RGB(0, 255, 255)}, {QStringLiteral("FF8000"), RGB(255, 128, 0)}});
    EXPECT_EQ(bytes,
              QByteArray(
                  "GIMP Palette\nName: Two lines\nColumns: 16\n#\n  0 255 255\taqua\n255 128   0\tFF8000\n"));
}

TEST(PaletteExchange, CssHoldsOneCustomPropertyPerColour)
{
    const QByteArray bytes = WritePaletteFile(TPaletteFormat::Css, QStringLiteral("Mine */ x"),
                                              {{QStringLiteral("aqua"), RGB(0, 255, 255)},
                                               {QStringLiteral("FF8000"), RGB(255, 128, 0)},
                                               {QStringLiteral("aqua"), RGB(0, 255, 255)},
                                               {QStringLiteral("a b"), RGB(1, 2, 3)}});
    EXPECT_EQ(bytes, QByteArray("/* Mine * / x */\n:root {\n  --aqua: #00ffff;\n  --ff8000: #ff8000;\n"
                                "  --aqua-2: #00ffff;\n  --a-b: #010203;\n}\n"));
}

// Adobe Swatch Exchange, built by hand.
struct TAse {
    // Signature and version 1.0 as two big-endian 16-bit numbers. The block count that belongs
    // next, at offset 8, is missing here until File() inserts it, because it is not known before
    // the last block is added.
    QByteArray Bytes = QByteArray("ASEF\0\1\0\0", 8);
    // Counted by Block(), so groups and group ends are included as well as swatches.
    std::uint32_t Blocks = 0;

    // Big-endian, whatever the host's byte order: 0x4002 is stored as 40 02.
    static void U16(QByteArray& b, std::uint16_t v) { b.append(char(v >> 8)).append(char(v)); }
    static void U32(QByteArray& b, std::uint32_t v)
    {
        U16(b, std::uint16_t(v >> 16));
        U16(b, std::uint16_t(v));
    }
    // The length prefix counts UTF-16 units, not bytes, and includes the closing zero: "G" becomes
    // 00 02 00 47 00 00.
    static QByteArray Name(const QString& s)
    {
        QByteArray b;
        U16(b, std::uint16_t(s.size() + 1));
        for (QChar c : s)
            U16(b, c.unicode());
        U16(b, 0);
        return b;
    }
    // The length field covers the body alone, not the six bytes of type and length before it.
    // Returning *this lets a whole file be written as one chain of calls.
    TAse& Block(std::uint16_t type, const QByteArray& body)
    {
        U16(Bytes, type);
        U32(Bytes, std::uint32_t(body.size()));
        Bytes += body;
        ++Blocks;
        return *this;
    }
    // The model must be exactly four characters, padded with a space where needed ("RGB ", "LAB
    // "), since four bytes are copied. The caller must pass as many values as the model has
    // components; nothing here checks that. An RGB body is 6 bytes of name, 4 of model, 12 of
    // values and 2 at the end, 24 in all.
    TAse& Swatch(const char* model, std::initializer_list<float> values)
    {
        QByteArray body = Name(QStringLiteral("s")) + QByteArray(model, 4);
        // Copies the float's bits rather than its value, so 1.0f is stored as 3F 80 00 00.
        for (float v : values)
            U32(body, std::bit_cast<std::uint32_t>(v));
        U16(body, 2);
        return Block(0x0001, body);
    }
    TAse& Group(const QString& name) { return Block(0xC001, Name(name)); }
    TAse& End() { return Block(0xC002, QByteArray()); }
    // Works on a copy, so one builder can yield several files. A negative count means the true
    // one. The parameter is 64 bits wide so that 0xFFFFFFFF can be passed as a false count without
    // looking negative.
    QByteArray File(std::int64_t count = -1) const
    {
        QByteArray b = Bytes;
        QByteArray n;
        U32(n, count < 0 ? Blocks : std::uint32_t(count));
        b.insert(8, n);
        return b;
    }
};

TEST(PaletteExchange, AseOtherModelsAreConvertedAndGroupsFlattened)
{
    // Lab figures from python3 (CSS Color 4's Lab D50 -> XYZ -> Bradford D65 -> sRGB, written out there);
    // L* 50 as grey 119 is the well-known figure.
    const QByteArray file = TAse()
                                .Swatch("RGB ", {1.0f, 0.5f, 0.0f})
                                .Group(QStringLiteral("Outer"))
                                .Swatch("CMYK", {0, 1, 1, 0})
                                .Swatch("CMYK", {0, 0, 0, 0.5f})
                                .Group(QStringLiteral("Inner"))
                                .Swatch("LAB ", {1.0f, 0, 0})
                                .Swatch("LAB ", {0.5f, 0, 0})
                                .Swatch("LAB ", {0.6f, -40, 30})
                                .End()
                                .Swatch("Gray", {0.25f})
                                .End()
                                .Swatch("RGB ", {2.0f, -1.0f, 0.5f})
                                .File();
    const TExchangePalette p = ReadAsePalette(file);
    EXPECT_EQ(p.Name, QStringLiteral("Outer"));
    // Two CMYK, three Lab and one grey swatch; the RGB ones do not count, not even the last, whose
    // values are clamped from 2.0 and -1.0 to 255 and 0.
    EXPECT_EQ(p.Converted, 6);
    // Components scale by 255 and round to nearest: 0.5 gives 127.5 and so 128, 0.25 gives 63.75
    // and so 64. Lab lightness is stored as a fraction, 0.5 for L* 50, while a and b are stored as
    // they are.
    const std::vector<TColor> expected = {RGB(255, 128, 0),   RGB(255, 0, 0),     RGB(128, 128, 128),
                                          RGB(255, 255, 255), RGB(119, 119, 119), RGB(74, 162, 88),
                                          RGB(64, 64, 64),    RGB(255, 0, 128)};
    EXPECT_EQ(p.Colors, expected);
    // No group: no name of its own.
    EXPECT_EQ(ReadAsePalette(TAse().Swatch("RGB ", {0, 0, 0}).File()).Name, QString());
}

TEST(PaletteExchange, DamagedFilesAreRefusedWithTheirReason)
{
    const QByteArray good = TAse().Group(QStringLiteral("G")).Swatch("RGB ", {1, 0, 0}).End().File();
    // Proves the undamaged file is readable, so that each refusal below comes from the one change
    // made to its copy.
    ASSERT_EQ(ReadAsePalette(good).Colors.size(), 1u);

    // Header 0-11; the group's block 12-23 (its length at 14); the swatch's block 24-53, its length at
    // 26-29 and its name's length at 30; the group end 54-59.
    QByteArray nameTooLong = good;
    nameTooLong[30] = char(0x40); // 0x4002 units, far past the block
    QByteArray blockTooLong = good;
    blockTooLong[28] = char(0x7F); // past the file
    QByteArray hugeBlock = good;
    // With 32-bit arithmetic, 18 + 0xFFFFFFFF would wrap to 17 and look like a position inside the
    // file, so the length has to be compared without overflow.
    hugeBlock.replace(14, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
    QByteArray shortBlock = good;
    shortBlock[29] = char(20); // says 20, holds 24: the colour runs past it
    QByteArray wrongModel = good;
    wrongModel.replace(good.indexOf("RGB "), 4, "HSV ");
    QByteArray notANumber = good;
    // 7F C0 00 00 is a quiet NaN, put in place of the first component, directly after the four
    // bytes of the model.
    notANumber.replace(good.indexOf("RGB ") + 4, 4, QByteArray("\x7F\xC0\x00\x00", 4));
    QByteArray version2 = good;
    // Byte 5 is the low byte of the major version; bytes 6 and 7 hold the minor one.
    version2[5] = 2;

    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", QByteArray(), "neither"},
        {"wrong signature", QByteArray(good).replace(0, 4, "ASEG"), "neither"},
        {"header cut", good.left(10), "cut short"},
        {"truncated in a block", good.left(good.size() - 9), "runs past the end"},
        {"last block missing", good.left(good.size() - 6), "ends after 2 of the 3 blocks"},
        {"count too large", TAse().Swatch("RGB ", {0, 0, 0}).File(0xFFFFFFFF),
         "ends after 1 of the 4294967295"},
        {"count too small", TAse().Swatch("RGB ", {0, 0, 0}).Swatch("RGB ", {0, 0, 0}).File(1),
         "more than the 1 blocks"},
        {"name length past the block", nameTooLong, "block 2 is shorter"},
        {"block length past the file", blockTooLong, "runs past the end"},
        {"huge block length", hugeBlock, "block 1 runs past the end"},
        {"block shorter than its colour", shortBlock, "block 2 is shorter"},
        {"unknown model", wrongModel, "HSV"},
        {"not a number", notANumber, "not a number"},
        {"version 2", version2, "version 2.0"},
        {"gpl without the magic line", "Name: x\n1 2 3\n", "neither"},
        {"gpl value too large", "GIMP Palette\n1 2 3\n1 256 3 big\n", "line 3"},
        {"gpl component missing", "GIMP Palette\r\nName: x\r\n1 2\r\n", "line 3"},
        {"gpl not a number", "GIMP Palette\n1 2 three\n", "line 2"},
        {"gpl negative", "GIMP Palette\n-1 2 3\n", "line 2"},
    };
    for (const Case& c : cases) {
        try {
            // Reaching the next line means nothing was thrown. An exception of another type is not
            // caught here and fails the test too.
            ReadPaletteFile(c.bytes);
            ADD_FAILURE() << c.what << " was read";
        } catch (const EPaletteFormatError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.reason))) << c.what << ": " << e.what();
        }
    }
}

TEST(PaletteExchange, GplHeadersCommentsAndNames)
{
    // Covers a UTF-8 byte order mark before the magic line, CRLF endings, spaces around the
    // palette's name, comment and blank lines among the colours, and a colour with no name after
    // it.
    const TExchangePalette p =
        ReadGplPalette("\xEF\xBB\xBFGIMP Palette\r\nName:  Spaced name \r\nColumns: 4\r\n"
                       "# a comment\r\n\r\n  0   0 255\tBlue\r\n255 255 255 White with spaces\r\n"
                       "7 8 9\r\n");
    EXPECT_EQ(p.Name, QStringLiteral("Spaced name"));
    EXPECT_EQ(p.Colors, (std::vector<TColor>{RGB(0, 0, 255), RGB(255, 255, 255), RGB(7, 8, 9)}));
}

// The palettes a Debian package installs, read line by line apart from the reader: every "R G B" line is
// a colour, in order.
TEST(PaletteExchange, RealGimpPalettesLoseNoColour)
{
    const QDir dir(QStringLiteral("/usr/share/mypaint/palettes"));
    const QStringList files = dir.entryList({QStringLiteral("*.gpl")}, QDir::Files);
    ASSERT_GE(files.size(), 10) << "scripts/setup installs mypaint-data, which holds them";
    // The last group demands white space or the line's end after the third number. It also accepts
    // the '\r' that splitting at '\n' leaves on CRLF lines.
    const QRegularExpression colourLine(QStringLiteral("^\\s*(\\d+)\\s+(\\d+)\\s+(\\d+)(\\s|$)"));
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        std::vector<TColor> expected;
        for (const QString& line : QString::fromUtf8(bytes).split(u'\n')) {
            const auto m = colourLine.match(line);
            if (m.hasMatch())
                expected.push_back(RGB(std::uint8_t(m.captured(1).toInt()),
                                       std::uint8_t(m.captured(2).toInt()),
                                       std::uint8_t(m.captured(3).toInt())));
        }
        const TExchangePalette p = ReadPaletteFile(bytes);
        EXPECT_FALSE(p.Name.isEmpty()) << name.toStdString();
        EXPECT_FALSE(p.Colors.empty()) << name.toStdString();
        EXPECT_EQ(p.Colors, expected) << name.toStdString();
    }
}

TEST(PaletteExchange, SplitPaletteCutsRunsOfSixteen)
{
    // 33 is two full runs of 16 plus one. Each colour equals its index, so its value shows where
    // it was cut: part two must start at 16 and part three hold only 32.
    std::vector<TColor> colors(33);
    for (size_t i = 0; i < colors.size(); ++i)
        colors[i] = TColor(i);
    const auto parts = SplitPalette(QStringLiteral("Big"), colors);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].Name, QStringLiteral("Big 1"));
    EXPECT_EQ(parts[2].Name, QStringLiteral("Big 3"));
    EXPECT_EQ(parts[1].Colors.front(), 16u);
    EXPECT_EQ(parts[2].Colors, std::vector<TColor>{32});
    // Exactly 16 colours must give a single part, with no number added to its name and no empty
    // part after it.
    const auto one =
        SplitPalette(QStringLiteral("Small"), std::vector<TColor>(colors.begin(), colors.begin() + 16));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Name, QStringLiteral("Small"));
    EXPECT_EQ(one[0].Colors.size(), 16u);
}

// Colour i has red i and nothing else, so the last colour kept shows how many came before it. The
// modulo keeps components valid beyond 256 colours.
QByteArray GplOf(int colors)
{
    QByteArray gpl = "GIMP Palette\nName: n\n";
    for (int i = 0; i < colors; ++i)
        gpl += QByteArray::number(i % 256) + " 0 0\n";
    return gpl;
}

TEST(PaletteExchange, ReadersKeepAtMostMaxColoursAndSayWhenMoreFollow)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        std::size_t max;
        std::size_t kept;
        bool more;
    };
    TAse fiveAse;
    // Dividing by 255 makes the reader's scaling give back red i, matching GplOf, so both formats
    // share the check on the last colour.
    for (int i = 0; i < 5; ++i)
        fiveAse.Swatch("RGB ", {float(i) / 255, 0, 0});
    // A file with exactly max colours must not report more: the reader may set More only once it
    // has found a further colour, not when the cap is reached.
    const Case cases[] = {
        {"gpl under", GplOf(5), 6, 5, false},
        {"gpl exactly", GplOf(5), 5, 5, false},
        {"gpl over", GplOf(5), 3, 3, true},
        // A bad line past the cap is never reached.
        {"gpl over, junk after", GplOf(4) + "junk\n", 3, 3, true},
        {"ase exactly", fiveAse.File(), 5, 5, false},
        {"ase over", fiveAse.File(), 2, 2, true},
    };
    for (const Case& c : cases) {
        TReadControl control;
        control.MaxColors = c.max;
        const TExchangePalette p = ReadPaletteFile(c.bytes, control);
        EXPECT_EQ(p.Colors.size(), c.kept) << c.what;
        EXPECT_EQ(p.More, c.more) << c.what;
        // Guards the back() below, which is undefined on an empty vector.
        ASSERT_FALSE(p.Colors.empty());
        // With 3 kept, the last must be red 2: the first colours are the ones kept, not the last.
        EXPECT_EQ(p.Colors.back(), RGB(std::uint8_t(c.kept - 1), 0, 0)) << c.what;
    }
}

TEST(PaletteExchange, AFileOfEmptyLinesIsReadWithoutAStructurePerLineAndCanBeCancelled)
{
    // 16 MiB of newlines after the magic line: nothing but the input is held, and no colour found.
    QByteArray newlines = "GIMP Palette\n";
    // Fills the file to exactly the size limit, the largest input that is still accepted.
    newlines += QByteArray(kMaxPaletteFileSize - newlines.size(), '\n');
    TReadControl control;
    const TExchangePalette p = ReadPaletteFile(newlines, control);
    EXPECT_TRUE(p.Colors.empty());
    EXPECT_EQ(control.Permille, 1000);

    control.Cancelled = true;
    EXPECT_THROW(ReadPaletteFile(newlines, control), EImportCancelled);
    // Blocks without any colour, so the cancel must be noticed while walking the blocks, not only
    // when a swatch is stored.
    TAse many;
    for (int i = 0; i < 5000; ++i)
        many.End();
    EXPECT_THROW(ReadPaletteFile(many.File(), control), EImportCancelled);
}

TEST(PaletteExchange, ReadPaletteFileAtTakesOnlyARegularFileAndNeverWaitsToOpenOne)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.gpl"));
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a plain open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.gpl"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString large = dir.filePath(QStringLiteral("large.gpl"));
    {
        // The inner scope closes the file before the reader opens it.
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("GIMP Palette\n");
        ASSERT_TRUE(f.resize(kMaxPaletteFileSize + 1)); // sparse: no disk used
    }
    const QString good = dir.filePath(QStringLiteral("good.gpl"));
    twtest::WriteFile(good, GplOf(3));

    struct Case {
        QString path;
        const char* reason; // nullptr: read
    };
    const Case cases[] = {
        {fifo, "a pipe (FIFO), not a palette file"},
        {folder, "a folder, not a palette file"},
        {QStringLiteral("/dev/zero"), "a device, not a palette file"},
        {dir.filePath(QStringLiteral("missing.gpl")), "could not be read (No such file or directory)"},
        {large, "far too large"},
        {good, nullptr},
    };
    for (const Case& c : cases) {
        TReadControl control;
        int chunks = 0;
        // Counts the pieces read. Refused paths must leave it at 0, which shows that the file's
        // kind and size are checked before any data is read; /dev/zero would never end. The good
        // file fits in one piece.
        control.OnChunk = [&] { ++chunks; };
        try {
            const TExchangePalette p = ReadPaletteFileAt(c.path, control);
            EXPECT_EQ(c.reason, nullptr) << c.path.toStdString() << " was read";
            EXPECT_EQ(p.Colors.size(), 3u);
            EXPECT_EQ(chunks, 1);
            EXPECT_EQ(control.Permille, 1000);
        } catch (const EPaletteFormatError& e) {
            // Must stop the test here, as the next line uses reason as a string.
            ASSERT_NE(c.reason, nullptr) << c.path.toStdString() << ": " << e.what();
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.reason))) << e.what();
            EXPECT_EQ(chunks, 0) << c.path.toStdString();
        }
    }
    // A cancel stops the read between pieces.
    TReadControl control;
    // The good file arrives in a single piece, so this cancel comes after the last data and must
    // still be honoured instead of returning a palette.
    control.OnChunk = [&] { control.Cancelled = true; };
    EXPECT_THROW(ReadPaletteFileAt(good, control), EImportCancelled);
}

} // namespace
