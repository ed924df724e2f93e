#pragma once
// The window's place and size and the panels' collapsed state, kept in Tintwise.ini.
#include "persistence/MemIniFile.h"
#include "toolkit/Color.h"
#include "toolkit/ColorMath.h"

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
    // The design height with the Contrast panel collapsed, so a first start shows every panel whole.
    std::int32_t Height = 650;
    bool Panel1Closed = false;
    bool Panel2Closed = false;
    bool Panel3Closed = false;
    bool Panel4Closed = false;
    bool Panel5Closed = false;
    // [Panel6] Closed: the Contrast panel, collapsed until the user opens it.
    bool Panel6Closed = true;
    // [Contrast] Background (RRGGBB): the colour the readout's colour is checked against; Swapped: the
    // readout's colour is the background and this one the text.
    TColor ContrastBackground = clWhite;
    bool ContrastSwapped = false;
    // [Magnify] Simulation: the colour vision the magnifier shows ("normal", "protanopia", ...).
    TColorVision Simulation = TColorVision::Normal;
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
    // The settings added since the file's first layout, as read: a file that lacks them gets them only
    // once they differ from their defaults, so a save that changes nothing leaves the file alone.
    struct TLater {
        bool Panel6Closed;
        TColor ContrastBackground;
        bool ContrastSwapped;
        TColorVision Simulation;
    };
    TLater FRead{};
    TLater Later() const { return {Panel6Closed, ContrastBackground, ContrastSwapped, Simulation}; }
};

} // namespace tw
