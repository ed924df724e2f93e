#include "persistence/TintwiseOptions.h"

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

QString PanelSection(int n) { return QStringLiteral("Panel%1").arg(n); }

} // namespace

TTintwiseOptions::TTintwiseOptions(const QString& fileName, const TFileSystem& fs)
    : FileName(fileName), IniFile(std::make_unique<TMemIniFile>(fileName, fs))
{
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
        IniFile->UpdateFile();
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
