#pragma once
// Everything the program needs from the desktop, behind one interface: the X11 implementation for
// Linux, a portable one over Qt's own services, and an in-memory fake for tests.
#include "toolkit/Pointer.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <vector>

namespace tw {

class TPlatform : public TPointer {
public:
    // The pointer's position for a caller that asks at a steady rate, as the sampling tick does. It may be
    // the answer to a question sent at the previous call, a tick old at most, so that the caller never
    // waits for the display server; any other pointer call in between makes the next answer a fresh one.
    virtual QPoint PolledCursorPos() { return CursorPos(); }
    // Copies the screen block `rect` (screen coordinates), every window included, into `into`, which is
    // (re)allocated as a Format_RGB32 image of rect's size when needed. What lies outside every screen
    // comes back black. Never fails for a block partly or wholly off screen.
    virtual void CaptureScreen(const QRect& rect, QImage& into) = 0;
    // Whether `window` is the foreground window, the one that receives the keyboard.
    virtual bool IsForegroundWindow(const QWidget& window) = 0;
    virtual QString ClipboardText() = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    // The caption in the title bar of `window`'s top-level window. An implementation may write it to the
    // desktop without going through the widget, whose own windowTitle() then keeps an older caption.
    virtual void SetWindowCaption(QWidget& window, const QString& caption)
    {
        window.window()->setWindowTitle(caption);
    }
    // The task-bar title of a top-level window (shown for it while minimised, too).
    virtual void SetTaskbarTitle(QWidget& window, const QString& title) = 0;
    // Opens a web address with the desktop's browser; never through a shell command line.
    virtual void OpenUrl(const QUrl& url) = 0;
    // The folder the program runs from.
    virtual QString ProgramFolder() = 0;
    // The geometry of every screen of the desktop, in screen coordinates.
    virtual std::vector<QRect> ScreenRects()
    {
        std::vector<QRect> rects;
        for (const QScreen* s : QGuiApplication::screens())
            rects.push_back(s->geometry());
        return rects;
    }
};

} // namespace tw
