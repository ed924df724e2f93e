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

    // Writes the values back with every other section and key of the file. Never throws: settings that
    // cannot be written are lost for this run and nothing else is affected.
    void Save() noexcept;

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
    // [PickShortcut] Key: a key that starts a pick from anywhere ("Ctrl+Alt+P"); none when empty. Set by
    // the user in the file, so it is read only: Save leaves that section as it found it.
    QString PickShortcut;

private:
    std::unique_ptr<TMemIniFile> IniFile;
};

} // namespace tw
