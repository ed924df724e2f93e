// Tintwise.ini as the INI image reads it: the text it writes reads back to the same values and is
// written again byte for byte; the settings read from it are plain 32-bit values.
#include "FuzzCheck.h"
#include "persistence/MemIniFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    tw::TMemIniFile ini(QStringLiteral("fuzz.ini"), bytes);
    const QByteArray written = ini.Text();
    const tw::TMemIniFile again(QStringLiteral("fuzz.ini"), written);
    FUZZ_CHECK(again.Text() == written);

    for (const char* key : {"X", "Y", "Width", "Height"}) {
        const QString ident = QString::fromLatin1(key);
        const QString options = QStringLiteral("Options");
        FUZZ_CHECK(again.ReadString(options, ident, QStringLiteral("?")) ==
                   ini.ReadString(options, ident, QStringLiteral("?")));
        FUZZ_CHECK(again.ReadInteger(options, ident, 7) == ini.ReadInteger(options, ident, 7));
    }
    for (int panel = 1; panel <= 5; ++panel) {
        const QString section = QStringLiteral("Panel%1").arg(panel);
        FUZZ_CHECK(again.ReadBool(section, QStringLiteral("Closed"), false) ==
                   ini.ReadBool(section, QStringLiteral("Closed"), false));
    }

    // Writing the settings adds them once, whatever the file held, and they read back.
    ini.WriteInteger(QStringLiteral("Options"), QStringLiteral("Width"), -123);
    ini.WriteBool(QStringLiteral("Panel3"), QStringLiteral("Closed"), true);
    const tw::TMemIniFile saved(QStringLiteral("fuzz.ini"), ini.Text());
    FUZZ_CHECK(saved.ReadInteger(QStringLiteral("Options"), QStringLiteral("Width"), 0) == -123);
    FUZZ_CHECK(saved.ReadBool(QStringLiteral("Panel3"), QStringLiteral("Closed"), false));
    FUZZ_CHECK(saved.Text() == ini.Text());
    return 0;
}
