/*
 * Reads GIMP palettes and Adobe Swatch Exchange files into a list of colours, and writes these two
 * formats and CSS custom properties. A read from disk first loads the file in chunks, then picks
 * the reader by the leading bytes; a byte array goes straight to a reader. The reader either
 * returns a palette or throws with a reason worded to follow the file's name in a sentence. An
 * optional control object runs through all of this, carrying the cancel flag, the colour limit and
 * a progress figure that gives loading the first 500 permille and parsing the rest.
 */
#include "persistence/PaletteExchange.h"

#include "toolkit/ColorMath.h"

#include <QByteArrayView>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw {

namespace {

// The GIMP text must be the whole first line, while the Adobe signature only has to be the first
// four bytes.
const QByteArray GplMagic = QByteArrayLiteral("GIMP Palette");
const QByteArray AseMagic = QByteArrayLiteral("ASEF");
const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// Block types as they stand in the file. The fixed 16-bit base lets them be compared with what
// U16() reads and passed to AppendAseBlock() without a cast.
enum : std::uint16_t { AseColor = 0x0001, AseGroupStart = 0xC001, AseGroupEnd = 0xC002 };

// Being noreturn, it lets callers leave variables unset on the failing path, as ReadAseSwatch()
// does with its count.
[[noreturn]] void Fail(const QString& reason) { throw EPaletteFormatError(reason); }

// The readers refuse values that are not numbers, and swatch figures are floats, too small to overflow
// these sums; the refusal guards the day either changes.
TColor FromUnits(double r, double g, double b)
{
    const auto color = ColorFromUnits({r, g, b});
    if (!color)
        Fail(QStringLiteral("a colour works out to a value that is not a number"));
    return *color;
}

// Takes L as 0 to 100, with a and b unscaled. The way goes through linear light to R, G and B
// units, so the result gets the same not-a-number check as every other swatch.
TColor FromLab(double L, double a, double b)
{
    const TRgbF units = FromLinear(LinearFromLabD50(L, a, b));
    return FromUnits(units.R, units.G, units.B);
}

// ---- GIMP palette ----

bool ReadByteValue(QByteArrayView field, int& value)
{
    // Signs, blanks and empty fields are refused, so a colour line with fewer than three fields
    // fails here too. Three digits at most keep the sum below 1000, so it can't overflow; "256"
    // passes this test and is turned down by the range check at the end.
    if (field.isEmpty() || field.size() > 3 ||
        !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = 0;
    for (char c : field)
        value = value * 10 + (c - '0');
    return value <= 255;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first line without a byte-order mark and without surrounding white space, so files with CR
// LF line ends match the signature as well. A file with no line feed counts as one line.
QByteArrayView FirstLine(QByteArrayView bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    QByteArrayView line = end < 0 ? bytes : bytes.first(end);
    if (line.startsWith(Utf8Bom))
        line = line.sliced(Utf8Bom.size());
    return line.trimmed();
}

// Where a reader looks now and then: how far it is, and whether it is to stop.
void Checkpoint(TReadControl* control, qsizetype pos, qsizetype size)
{
    // Without a control there is nobody to report to or to stop for, so the read simply runs on.
    if (!control)
        return;
    if (control->Cancelled.load(std::memory_order_relaxed))
        throw EImportCancelled();
    // Parsing owns the upper half of the scale: at byte 300 of 400 this gives 500 + 375 = 875.
    if (size > 0)
        control->Permille.store(500 + int(pos * 500 / size), std::memory_order_relaxed);
}

std::size_t MaxColors(const TReadControl* control)
{
    // Without a control the limit is a number no vector reaches, so the readers can compare
    // against it without a special case.
    return control ? control->MaxColors : std::numeric_limits<std::size_t>::max();
}

// ---- Adobe Swatch Exchange ----

// Big-endian reads that never pass the end they were given.
class TAseCursor {
public:
    // Keeps a reference to the bytes, so they must outlive the cursor and the views it hands out.
    // `what` is the message used when a read would pass `end`.
    TAseCursor(const QByteArray& bytes, qsizetype from, qsizetype end, QString what)
        : FBytes(bytes), FPos(from), FEnd(end), FWhat(std::move(what))
    {
    }
    qsizetype Left() const { return FEnd - FPos; }
    qsizetype Pos() const { return FPos; }
    // Each read calls this before it touches the buffer or moves on, so running short ends in an
    // exception and not in a read past the end.
    void Need(qsizetype n) const
    {
        if (n > Left())
            Fail(FWhat);
    }
    std::uint16_t U16()
    {
        Need(2);
        const auto* p = reinterpret_cast<const unsigned char*>(FBytes.constData() + FPos);
        FPos += 2;
        return std::uint16_t((p[0] << 8) | p[1]);
    }
    std::uint32_t U32()
    {
        // The high half is read in a statement of its own, because within one expression the order
        // of the two U16() calls would not be fixed.
        const std::uint32_t high = U16();
        return (high << 16) | U16();
    }
    // The file holds the bit pattern of an IEEE single, so the bits are reinterpreted, not
    // converted: 0x3F800000 becomes 1.0.
    float F32() { return std::bit_cast<float>(U32()); }
    QByteArrayView Bytes(qsizetype n)
    {
        Need(n);
        const QByteArrayView b(FBytes.constData() + FPos, n);
        FPos += n;
        return b;
    }
    // A name: its length in UTF-16 units with the closing zero, then the units, big-endian.
    QString Name()
    {
        const std::uint16_t units = U16();
        // Checks the whole name at once, so a length that is too large fails before any space is
        // reserved.
        Need(qsizetype(units) * 2);
        QString name;
        name.reserve(units);
        for (std::uint16_t i = 0; i < units; ++i)
            name.append(QChar(U16()));
        // Takes off the closing zero and any further ones; a length of 0 gives an empty name.
        while (name.endsWith(QChar(0)))
            name.chop(1);
        return name;
    }

private:
    const QByteArray& FBytes;
    qsizetype FPos;
    qsizetype FEnd;
    QString FWhat;
};

// Reads one colour block in file order: name, model, values, kind. `number` is only for messages,
// and `converted` goes up for each model other than RGB, since those colours are worked out and
// not taken as they are.
TColor ReadAseSwatch(TAseCursor& block, int number, int& converted)
{
    block.Name(); // swatch names are not kept: palettes.xml has one colour per chip and nothing else
    // The model is always four bytes, padded with a blank where the word is shorter, hence "RGB "
    // and "LAB ".
    const QByteArrayView model = block.Bytes(4);
    int count;
    if (model == "RGB ")
        count = 3;
    else if (model == "CMYK")
        count = 4;
    else if (model == "LAB ")
        count = 3;
    else if (model == "Gray")
        count = 1;
    else
        Fail(QStringLiteral("swatch %1 has the colour model \"%2\", which is none of RGB, CMYK, Lab and Gray")
                 .arg(number)
                 .arg(QString::fromLatin1(model.toByteArray().toPercentEncoding(" "))));
    // Held as double so that the conversions below lose nothing to float rounding. The finite test
    // refuses infinities as well as NaN.
    double v[4] = {};
    for (int i = 0; i < count; ++i) {
        v[i] = block.F32();
        if (!std::isfinite(v[i]))
            Fail(QStringLiteral("swatch %1 holds a value that is not a number").arg(number));
    }
    block.U16(); // global, spot or normal: all the same to a chip
    if (model == "RGB ")
        return FromUnits(v[0], v[1], v[2]);
    ++converted;
    // Each ink takes light away and black darkens what is left: cyan 0.2 with black 0.5 gives red
    // 0.8 * 0.5 = 0.4.
    if (model == "CMYK")
        return FromUnits((1 - v[0]) * (1 - v[3]), (1 - v[1]) * (1 - v[3]), (1 - v[2]) * (1 - v[3]));
    if (model == "LAB ")
        return FromLab(v[0] * 100, v[1], v[2]); // L is kept as 0..1, a and b as they are
    return FromUnits(v[0], v[0], v[0]);
}

void AppendU16(QByteArray& out, std::uint16_t v)
{
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
}

void AppendU32(QByteArray& out, std::uint32_t v)
{
    AppendU16(out, std::uint16_t(v >> 16));
    AppendU16(out, std::uint16_t(v));
}

// Name() read backwards: "AB" becomes 0003 0041 0042 0000. Cutting at 0xFFFE units leaves room for
// the zero, so the length is at most 0xFFFF and fits its field.
QByteArray AseName(const QString& name)
{
    // The length field counts the closing zero in 16 bits.
    const QString kept = name.left(0xFFFE);
    QByteArray out;
    AppendU16(out, std::uint16_t(kept.size() + 1));
    for (QChar c : kept)
        AppendU16(out, c.unicode());
    AppendU16(out, 0);
    return out;
}

// The length covers the body alone, not the six bytes of type and length before it; ReadAse()
// relies on the same count to find the next block.
void AppendAseBlock(QByteArray& out, std::uint16_t type, const QByteArray& body)
{
    AppendU16(out, type);
    AppendU32(out, std::uint32_t(body.size()));
    out.append(body);
}

// Both text formats end a line at a line feed, so a break inside a name would start a line of its
// own and spoil the file for a reader.
QString OneLine(QString text)
{
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// A custom property's name: lower case letters, digits, "-" and "_"; anything else becomes "-".
QString CssIdent(const QString& name)
{
    QString ident;
    for (QChar c : name.toLower()) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        ident.append(plain ? c : u'-');
    }
    return ident.isEmpty() ? QStringLiteral("color") : ident;
}

QByteArray WriteGpl(const QString& name, const std::vector<TSwatch>& swatches)
{
    QByteArray out = GplMagic + "\nName: " + OneLine(name).toUtf8() + "\nColumns: 16\n#\n";
    // The numbers are padded to three places so the columns line up. The name is filled in last,
    // so a "%1" inside it is not taken for a placeholder.
    for (const TSwatch& s : swatches)
        out += QStringLiteral("%1 %2 %3\t%4\n")
                   .arg(RedByte(s.Color), 3)
                   .arg(GreenByte(s.Color), 3)
                   .arg(BlueByte(s.Color), 3)
                   .arg(OneLine(s.Name))
                   .toUtf8();
    return out;
}

QByteArray WriteAse(const QString& name, const std::vector<TSwatch>& swatches)
{
    QByteArray out = AseMagic;
    AppendU16(out, 1);
    AppendU16(out, 0);
    // The count includes the group's start and end blocks: three swatches make five blocks.
    // ReadAse() refuses a file whose count is off in either direction.
    AppendU32(out, std::uint32_t(swatches.size() + 2));
    AppendAseBlock(out, AseGroupStart, AseName(name));
    for (const TSwatch& s : swatches) {
        QByteArray body = AseName(s.Name) + "RGB ";
        for (std::uint8_t c : {RedByte(s.Color), GreenByte(s.Color), BlueByte(s.Color)})
            AppendU32(body, std::bit_cast<std::uint32_t>(float(c) / 255.0f));
        AppendU16(body, 2); // a normal (process) colour
        AppendAseBlock(out, AseColor, body);
    }
    AppendAseBlock(out, AseGroupEnd, QByteArray());
    return out;
}

QByteArray WriteCss(const QString& name, const std::vector<TSwatch>& swatches)
{
    QString text = QStringLiteral("/* %1 */\n:root {\n")
                       .arg(OneLine(name).replace(QStringLiteral("*/"), QStringLiteral("* /")));
    QSet<QString> used;
    for (const TSwatch& s : swatches) {
        const QString base = CssIdent(s.Name);
        QString ident = base;
        // A later property of the same name would override the earlier one. Two swatches named
        // "Red" become "red" and "red-2"; if "red-2" is already taken by a swatch of that name,
        // the number goes on to 3.
        for (int n = 2; used.contains(ident); ++n)
            ident = base + QStringLiteral("-%1").arg(n);
        used.insert(ident);
        text += QStringLiteral("  --%1: #%2%3%4;\n")
                    .arg(ident)
                    .arg(RedByte(s.Color), 2, 16, QChar(u'0'))
                    .arg(GreenByte(s.Color), 2, 16, QChar(u'0'))
                    .arg(BlueByte(s.Color), 2, 16, QChar(u'0'));
    }
    text += QStringLiteral("}\n");
    return text.toUtf8();
}

} // namespace

namespace {

// Only the first line is mandatory; a file that has nothing else gives an empty palette. A later
// "Name:" line replaces an earlier one.
TExchangePalette ReadGpl(const QByteArray& bytes, TReadControl* control)
{
    if (FirstLine(bytes) != GplMagic)
        Fail(QStringLiteral("it does not start with the line \"GIMP Palette\""));
    TExchangePalette palette;
    const std::size_t maxColors = MaxColors(control);
    const qsizetype size = bytes.size();
    // Lines are looked at where they lie: a file of millions of empty lines costs no memory.
    qsizetype from = bytes.indexOf('\n');
    for (qsizetype number = 2; from >= 0 && from < size; ++number) {
        ++from;
        qsizetype end = bytes.indexOf('\n', from);
        if (end < 0)
            end = size;
        const QByteArrayView line = QByteArrayView(bytes.constData() + from, end - from).trimmed();
        from = end;
        // Asked every 65536 lines, counting blank and comment lines too, so a file without colours
        // can still be cancelled.
        if ((number & 0xFFFF) == 0)
            Checkpoint(control, from, size);
        if (line.isEmpty() || line.startsWith('#') || line.startsWith("Columns:"))
            continue;
        if (line.startsWith("Name:")) {
            palette.Name = QString::fromUtf8(line.sliced(5)).trimmed();
            continue;
        }
        // "R G B", then an optional name.
        QByteArrayView fields[3];
        qsizetype pos = 0;
        for (QByteArrayView& field : fields) {
            while (pos < line.size() && IsBlank(line[pos]))
                ++pos;
            const qsizetype start = pos;
            while (pos < line.size() && !IsBlank(line[pos]))
                ++pos;
            field = line.sliced(start, pos - start);
        }
        int r = 0, g = 0, b = 0;
        if (!ReadByteValue(fields[0], r) || !ReadByteValue(fields[1], g) || !ReadByteValue(fields[2], b))
            Fail(QStringLiteral("line %1 is not a colour of three numbers from 0 to 255: \"%2\"")
                     .arg(number)
                     .arg(QString::fromUtf8(line.first(std::min<qsizetype>(line.size(), 60)))));
        // Tested only once a further valid colour has been found, so More means that something was
        // really left out; a palette of exactly the limit does not set it.
        if (palette.Colors.size() == maxColors) {
            palette.More = true;
            break;
        }
        palette.Colors.push_back(RGB(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)));
    }
    return palette;
}

TExchangePalette ReadAse(const QByteArray& bytes, TReadControl* control)
{
    if (!bytes.startsWith(AseMagic))
        Fail(QStringLiteral("it does not start with the signature \"ASEF\""));
    TAseCursor file(bytes, AseMagic.size(), bytes.size(), QStringLiteral("the file is cut short"));
    const std::uint16_t major = file.U16(), minor = file.U16();
    if (major != 1)
        Fail(QStringLiteral("it is of version %1.%2, and only version 1 is known").arg(major).arg(minor));
    // A figure the file claims, so nothing is reserved from it; the loop stops with an error as
    // soon as the bytes run out.
    const std::uint32_t count = file.U32();
    const std::size_t maxColors = MaxColors(control);
    TExchangePalette palette;
    bool named = false;
    for (std::uint32_t n = 1; n <= count; ++n) {
        if (file.Left() == 0)
            Fail(QStringLiteral("it ends after %1 of the %2 blocks it announces").arg(n - 1).arg(count));
        if ((n & 0xFFF) == 0)
            Checkpoint(control, file.Pos(), bytes.size());
        const std::uint16_t type = file.U16();
        const std::uint32_t length = file.U32();
        // Compared as unsigned 64-bit values, so a length of 2 GB or more doesn't turn negative
        // and slip through. The block's own cursor below depends on this check for its end.
        if (length > std::uint64_t(file.Left()))
            Fail(QStringLiteral("block %1 runs past the end of the file").arg(n));
        TAseCursor block(bytes, file.Pos(), file.Pos() + qsizetype(length),
                         QStringLiteral("block %1 is shorter than what it holds").arg(n));
        if (type == AseColor) {
            const TColor color = ReadAseSwatch(block, int(palette.Colors.size() + 1), palette.Converted);
            // The swatch has been decoded by now, so a broken one past the limit still fails.
            // Returning here leaves the remaining blocks unread and the closing check undone.
            if (palette.Colors.size() == maxColors) {
                palette.More = true;
                return palette;
            }
            palette.Colors.push_back(color);
        } else if (type == AseGroupStart) {
            // The first group names the palette, even if its name is empty; colours of later
            // groups join the same list.
            const QString name = block.Name();
            if (!named)
                palette.Name = name;
            named = true;
        }
        // Group ends, and blocks of kinds not known here, hold nothing a chip can take.
        file.Bytes(qsizetype(length));
    }
    if (file.Left() != 0)
        Fail(QStringLiteral("it holds more than the %1 blocks it announces").arg(count));
    return palette;
}

// Picks the reader by content, not by file name. The readers test the signature again because they
// can also be called directly.
TExchangePalette ReadEither(const QByteArray& bytes, TReadControl* control)
{
    TExchangePalette palette;
    if (bytes.startsWith(AseMagic))
        palette = ReadAse(bytes, control);
    else if (FirstLine(bytes) == GplMagic)
        palette = ReadGpl(bytes, control);
    else
        Fail(QStringLiteral("it is neither a GIMP palette nor an Adobe Swatch Exchange file"));
    if (control)
        control->Permille = 1000;
    return palette;
}

QString KindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe (FIFO)");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    return QStringLiteral("no ordinary file");
}

// Owns the descriptor and closes it on each way out, including the exceptions thrown while
// reading. It can't be copied, as two owners would close the same number twice.
class TFd {
public:
    explicit TFd(int fd) : FFd(fd) {}
    ~TFd()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return FFd; }

private:
    int FFd;
};

QString CouldNotRead(int error)
{
    return QStringLiteral("it could not be read (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

// The overloads without a control read to the end with no colour limit, no progress and no way to
// cancel.
TExchangePalette ReadGplPalette(const QByteArray& bytes) { return ReadGpl(bytes, nullptr); }
TExchangePalette ReadGplPalette(const QByteArray& bytes, TReadControl& control)
{
    return ReadGpl(bytes, &control);
}
TExchangePalette ReadAsePalette(const QByteArray& bytes) { return ReadAse(bytes, nullptr); }
TExchangePalette ReadAsePalette(const QByteArray& bytes, TReadControl& control)
{
    return ReadAse(bytes, &control);
}
TExchangePalette ReadPaletteFile(const QByteArray& bytes) { return ReadEither(bytes, nullptr); }
TExchangePalette ReadPaletteFile(const QByteArray& bytes, TReadControl& control)
{
    return ReadEither(bytes, &control);
}

TExchangePalette ReadPaletteFileAt(const QString& fileName, TReadControl& control)
{
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer, a device for its carrier.
    const TFd fd(
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0)
        Fail(CouldNotRead(errno));
    struct stat st {};
    // Asks about the open descriptor, not the path, so the answer holds for the very file that is
    // read even if the name is given to another one meanwhile.
    if (::fstat(fd.Get(), &st) != 0)
        Fail(CouldNotRead(errno));
    if (!S_ISREG(st.st_mode))
        Fail(QStringLiteral("it is %1, not a palette file").arg(KindOfFile(st.st_mode)));
    if (st.st_size > kMaxPaletteFileSize)
        Fail(QStringLiteral("it is far too large for a palette"));
    // The file may grow while it is read: never past the limit, one byte more tells.
    QByteArray bytes(qsizetype(std::min<qint64>(st.st_size, kMaxPaletteFileSize) + 1), Qt::Uninitialized);
    // Reading at most 1 MiB at a time bounds how long a cancel request waits and how rarely
    // progress is told.
    constexpr qsizetype chunk = 1024 * 1024;
    qsizetype got = 0;
    for (;;) {
        if (control.Cancelled.load(std::memory_order_relaxed))
            throw EImportCancelled();
        // The buffer starts one byte larger than the file, so a file that keeps its size ends with
        // a read of 0 and no resize. Only one that has grown gets here, and the buffer then grows
        // up to one byte past the limit.
        if (got == bytes.size()) {
            if (got > kMaxPaletteFileSize)
                Fail(QStringLiteral("it is far too large for a palette"));
            bytes.resize(std::min<qsizetype>(got + chunk, kMaxPaletteFileSize + 1));
        }
        const ssize_t n =
            ::read(fd.Get(), bytes.data() + got, std::size_t(std::min(chunk, bytes.size() - got)));
        // A signal broke off the call before anything was read; going round again also looks at
        // the cancel flag.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(CouldNotRead(errno));
        if (n == 0)
            break;
        got += n;
        // The guard keeps a reported size of 0 from being a divisor, and the minimum holds the
        // figure at 500 when the file grows during the read.
        if (st.st_size > 0)
            control.Permille.store(int(std::min<qint64>(got, st.st_size) * 500 / st.st_size),
                                   std::memory_order_relaxed);
        if (control.OnChunk)
            control.OnChunk();
    }
    bytes.truncate(got);
    if (got > kMaxPaletteFileSize)
        Fail(QStringLiteral("it is far too large for a palette"));
    return ReadEither(bytes, &control);
}

QByteArray WritePaletteFile(TPaletteFormat format, const QString& name, const std::vector<TSwatch>& swatches)
{
    switch (format) {
    case TPaletteFormat::Gpl: return WriteGpl(name, swatches);
    case TPaletteFormat::Ase: return WriteAse(name, swatches);
    case TPaletteFormat::Css: return WriteCss(name, swatches);
    }
    return QByteArray();
}

// Cuts a long list into parts of at most `size` colours, in order. Five colours at size 2 give "X
// 1", "X 2" and "X 3" with 2, 2 and 1 colours; a list that fits keeps its name without a number,
// and an empty one still gives one part. `size` must be positive.
std::vector<TPaletteColors> SplitPalette(const QString& name, const std::vector<TColor>& colors, int size)
{
    std::vector<TPaletteColors> parts;
    if (colors.size() <= size_t(size)) {
        parts.push_back({name, colors});
        return parts;
    }
    for (size_t from = 0, n = 1; from < colors.size(); from += size_t(size), ++n) {
        const size_t to = std::min(colors.size(), from + size_t(size));
        parts.push_back({QStringLiteral("%1 %2").arg(name).arg(n),
                         std::vector<TColor>(colors.begin() + std::ptrdiff_t(from),
                                             colors.begin() + std::ptrdiff_t(to))});
    }
    return parts;
}

} // namespace tw
