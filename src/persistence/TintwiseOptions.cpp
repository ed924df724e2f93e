/*
 * Moves window and panel settings between an ini file and the public fields of an options object.
 * The constructor fills the fields, and Save puts them back through the same TMemIniFile. Colours
 * and vision kinds pass through small text converters, whose readers return nullopt for text they
 * don't know so that the field's default can stand. FRead remembers four of the settings as last
 * read or saved, and Save writes those four only where they differ from it.
 */
#include "persistence/TintwiseOptions.h"

#include <QRegularExpression>
#include <optional>
#include <utility>

namespace tw {

namespace {

const QString Options = QStringLiteral("Options");
const QString Closed = QStringLiteral("Closed");
const QString Copy = QStringLiteral("Copy");
const QString Format = QStringLiteral("Format");
const QString Palettes = QStringLiteral("Palettes");
const QString Recovered = QStringLiteral("Recovered");
const QString ScreenShare = QStringLiteral("ScreenShare");
const QString Declined = QStringLiteral("Declined");

const QString Contrast = QStringLiteral("Contrast");
const QString Background = QStringLiteral("Background");
const QString Swapped = QStringLiteral("Swapped");
const QString Magnify = QStringLiteral("Magnify");
const QString SimulationKey = QStringLiteral("Simulation");

QString PanelSection(int n) { return QStringLiteral("Panel%1").arg(n); }

// Serves both directions, so a vision kind added here can be written and read back at once; the
// keys are file format, and renaming one orphans stored values.
constexpr std::pair<TColorVision, const char*> kVisionKeys[] = {
    {TColorVision::Normal, "normal"},
    {TColorVision::Protanopia, "protanopia"},
    {TColorVision::Deuteranopia, "deuteranopia"},
    {TColorVision::Tritanopia, "tritanopia"},
    {TColorVision::Achromatopsia, "achromatopsia"}};

QString VisionKey(TColorVision v)
{
    for (const auto& [vision, key] : kVisionKeys)
        if (vision == v)
            return QString::fromLatin1(key);
    // For a value the table lacks, the file still gets a key that VisionFromKey can read.
    return QStringLiteral("normal");
}

std::optional<TColorVision> VisionFromKey(const QString& text)
{
    for (const auto& [vision, key] : kVisionKeys)
        if (text.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return vision;
    return std::nullopt;
}

// RRGGBB, as palettes.xml writes colours; anything else is none.
std::optional<TColor> ColorFromRrggbb(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^#?[0-9A-Fa-f]{6}$"));
    if (!hex.match(text).hasMatch())
        return std::nullopt;
    // Taking the last six characters drops an optional "#". For "#FF8000" v is 0xFF8000, and the
    // casts keep the low byte of each shift: 0xFF, 0x80, 0x00.
    const std::uint32_t v = text.right(6).toUInt(nullptr, 16);
    return RGB(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v));
}

QString RrggbbOf(TColor c)
{
    // Each channel is padded to two digits, so 8 becomes "08"; without that the text could fall
    // short of the six digits ColorFromRrggbb demands.
    return QStringLiteral("%1%2%3")
        .arg(RedByte(c), 2, 16, QLatin1Char('0'))
        .arg(GreenByte(c), 2, 16, QLatin1Char('0'))
        .arg(BlueByte(c), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace

TTintwiseOptions::TTintwiseOptions(const QString& fileName, const TFileSystem& fs)
    : FileName(fileName), IniFile(std::make_unique<TMemIniFile>(fileName, fs))
{
    // The member initialisers have already run, so each field passed as the fallback still holds
    // its default from the class.
    X = IniFile->ReadInteger(Options, QStringLiteral("X"), X);
    Y = IniFile->ReadInteger(Options, QStringLiteral("Y"), Y);
    Width = IniFile->ReadInteger(Options, QStringLiteral("Width"), Width);
    Height = IniFile->ReadInteger(Options, QStringLiteral("Height"), Height);
    Panel1Closed = IniFile->ReadBool(PanelSection(1), Closed, Panel1Closed);
    Panel2Closed = IniFile->ReadBool(PanelSection(2), Closed, Panel2Closed);
    Panel3Closed = IniFile->ReadBool(PanelSection(3), Closed, Panel3Closed);
    Panel4Closed = IniFile->ReadBool(PanelSection(4), Closed, Panel4Closed);
    Panel5Closed = IniFile->ReadBool(PanelSection(5), Closed, Panel5Closed);
    CopyFormat = IniFile->ReadString(Copy, Format, QString());
    PickShortcut =
        IniFile->ReadString(QStringLiteral("PickShortcut"), QStringLiteral("Key"), PickShortcut).trimmed();
    RecoveredPalettes = IniFile->ReadString(Palettes, Recovered, QString());
    ShareDeclined = IniFile->ReadBool(ScreenShare, Declined, false);
    Panel6Closed = IniFile->ReadBool(PanelSection(6), Closed, Panel6Closed);
    // An absent key reads as an empty string, which fails the pattern just as malformed text does;
    // value_or then keeps the default colour.
    ContrastBackground = ColorFromRrggbb(IniFile->ReadString(Contrast, Background, QString()).trimmed())
                             .value_or(ContrastBackground);
    ContrastSwapped = IniFile->ReadBool(Contrast, Swapped, ContrastSwapped);
    Simulation =
        VisionFromKey(IniFile->ReadString(Magnify, SimulationKey, QString()).trimmed()).value_or(Simulation);
    // Must follow the reads above: taken earlier, it would hold defaults, and Save would mistake
    // values from the file for changes.
    FRead = Later();
}

bool TTintwiseOptions::Save(QString* why) noexcept
{
    try {
        IniFile->WriteInteger(Options, QStringLiteral("X"), X);
        IniFile->WriteInteger(Options, QStringLiteral("Y"), Y);
        IniFile->WriteInteger(Options, QStringLiteral("Width"), Width);
        IniFile->WriteInteger(Options, QStringLiteral("Height"), Height);
        IniFile->WriteBool(PanelSection(1), Closed, Panel1Closed);
        IniFile->WriteBool(PanelSection(2), Closed, Panel2Closed);
        IniFile->WriteBool(PanelSection(3), Closed, Panel3Closed);
        IniFile->WriteBool(PanelSection(4), Closed, Panel4Closed);
        IniFile->WriteBool(PanelSection(5), Closed, Panel5Closed);
        // An empty format leaves a key already in the file untouched, unlike the two settings
        // below, whose keys are deleted when they go back to empty or false.
        if (!CopyFormat.isEmpty())
            IniFile->WriteString(Copy, Format, CopyFormat);
        if (RecoveredPalettes.isEmpty())
            IniFile->DeleteKey(Palettes, Recovered);
        else
            IniFile->WriteString(Palettes, Recovered, RecoveredPalettes);
        if (ShareDeclined)
            IniFile->WriteBool(ScreenShare, Declined, true);
        else
            IniFile->DeleteKey(ScreenShare, Declined);
        // Compared with the last read or saved value, not with the default. Opening the panel
        // (true to false) writes the key; closing it again after that save differs from FRead once
        // more, so true is written too.
        if (Panel6Closed != FRead.Panel6Closed)
            IniFile->WriteBool(PanelSection(6), Closed, Panel6Closed);
        if (ContrastBackground != FRead.ContrastBackground)
            IniFile->WriteString(Contrast, Background, RrggbbOf(ContrastBackground));
        if (ContrastSwapped != FRead.ContrastSwapped)
            IniFile->WriteBool(Contrast, Swapped, ContrastSwapped);
        if (Simulation != FRead.Simulation)
            IniFile->WriteString(Magnify, SimulationKey, VisionKey(Simulation));
        IniFile->UpdateFile();
        // Reached only when UpdateFile did not throw. After a failure FRead keeps its old values,
        // so the next Save still sees these settings as changed.
        FRead = Later();
        return true;
    } catch (const std::exception& e) {
        // Losing this run's window settings is better than troubling the user on the way out.
        if (why)
            *why = QString::fromStdString(e.what());
    } catch (...) {
        if (why)
            *why = QStringLiteral("unknown error");
    }
    return false;
}

} // namespace tw
