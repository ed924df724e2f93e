#pragma once
// The desktop through Qt's own services, for platforms without an implementation of their own. What it
// cannot do: confine the pointer (Qt has no such service; ClipCursor only keeps SetCursorPos inside the
// rectangle, the user's own pointer motion is not held back), and on Wayland Qt can neither read nor move
// the global pointer nor copy the screen, so the magnifier shows black there.
#include "platform/Platform.h"

#include <QRect>

namespace tw {

class TQtPlatform : public TPlatform {
public:
    QPoint CursorPos() override;
    void SetCursorPos(QPoint p) override;
    void ClipCursor(const QRect& screenRect) override;
    void ReleaseCursor() override;
    // Grabs the part of the block on each screen with QScreen::grabWindow; the rest is black.
    bool CaptureScreen(const QRect& rect, QImage& into) override;
    bool IsForegroundWindow(const QWidget& window) override;
    // Qt reads a clipboard that another program owns by waiting for it, on X11 and Wayland for seconds:
    // there it answers only with the program's own text and says Unreadable otherwise. Where the system
    // keeps the clipboard's data itself (Windows, macOS) it answers with that. Either way on the event
    // loop, and TooLarge beyond the size limit.
    void RequestClipboardText(std::function<void(const TClipboardText&)> done) override;
    void SetClipboardText(const QString& text) override;
    void SetClipboardColor(const QString& text, const QByteArray& own) override;
    // The window's icon text, where the platform shows one; nothing when unchanged.
    void SetTaskbarTitle(QWidget& window, const QString& title) override;
    void OpenUrl(const QUrl& url) override;
    QString ProgramFolder() override;

private:
    QRect FClip;
    int FClipboardRequest = 0; // the latest request's number: an older one is not answered
};

} // namespace tw
