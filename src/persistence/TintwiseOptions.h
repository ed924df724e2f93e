#pragma once
// The window's place and size and the panels' collapsed state, kept in Tintwise.ini.
#include "persistence/MemIniFile.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace tw {

class TTintwiseOptions {
public:
    // Reads the file; a missing or unreadable file, or value, leaves the defaults below in force.
    explicit TTintwiseOptions(const QString& fileName, const TFileSystem& fs = TFileSystem());

    // Writes back the values that differ from what the file held when it was read (or last saved), over
    // the file as it now is, so that another instance's changes to the other keys stay. Returns whether
    // the file was written; never throws: settings that cannot be written are lost for this run and
    // nothing else is affected. `why` gets the reason when they could not be.
    bool Save(QString* why = nullptr) noexcept;

    QString FileName;
    std::int32_t X = 200;
    std::int32_t Y = 150;
    std::int32_t Width = 284;
    std::int32_t Height = 639; // the design height, so a first start shows every panel whole
    bool Panel1Closed = false;
    bool Panel2Closed = false;
    bool Panel3Closed = false;
    bool Panel4Closed = false;
    bool Panel5Closed = false;
    // The format of the last Copy as choice, in a section of its own ("[Copy]", "Format"); empty while
    // the user has made none, and then the file does not get the section.
    QString CopyFormat;
    // [PickShortcut] Key: a key that starts a pick from anywhere ("Ctrl+Alt+P"); none when empty. Set by
    // the user in the file, so it is read only: Save leaves that section as it found it.
    QString PickShortcut;
    // [Palettes] Recovered: the name of the copy beside palettes.xml that holds the palettes an unattended
    // close could not save there, until the user has been told; the key is gone while empty.
    QString RecoveredPalettes;
    // [ScreenShare] Declined: the user said no to sharing the screen for live sampling, so a start does
    // not ask again (Ctrl+L does); the key is gone while false.
    bool ShareDeclined = false;

private:
    std::unique_ptr<TMemIniFile> IniFile;
};

} // namespace tw
