// Helpers for scripts/storm and scripts/soak:
//   tintwise_storm_tool close <window id>   asks the window to close, as a window manager does
//   tintwise_storm_tool check <folder>      reads Tintwise.ini and palettes.xml there as the program does
#include "persistence/MemIniFile.h"
#include "persistence/PaletteDocument.h"
#include "support/WindowClose.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

int Close(xcb_window_t window)
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    twtest::RequestClose(c, window);
    xcb_disconnect(c);
    return 0;
}

int Check(const QString& folder)
{
    const QString ini = QDir(folder).filePath(QStringLiteral("Tintwise.ini"));
    tw::TMemIniFile settings(ini);
    if (settings.Unreadable() || !QFile::exists(ini) || settings.Text().isEmpty()) {
        std::fprintf(stderr, "Tintwise.ini is missing, empty or unreadable\n");
        return 1;
    }
    try {
        const auto doc =
            tw::TPaletteDocument::LoadFromFile(QDir(folder).filePath(QStringLiteral("palettes.xml")));
        std::printf("Tintwise.ini: %lld bytes; palettes.xml: %zu palettes%s\n",
                    static_cast<long long>(settings.Text().size()), doc->Palettes().size(),
                    doc->CanRewrite() ? "" : " (kept as it is)");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "palettes.xml does not load: %s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "close") == 0)
        return Close(xcb_window_t(std::strtoul(argv[2], nullptr, 0)));
    if (argc == 3 && std::strcmp(argv[1], "check") == 0)
        return Check(QString::fromLocal8Bit(argv[2]));
    std::fprintf(stderr, "usage: tintwise_storm_tool close <window id> | check <folder>\n");
    return 2;
}
