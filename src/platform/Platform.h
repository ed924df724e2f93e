#pragma once
// Everything the program needs from the desktop, behind one interface: the X11 implementation for
// Linux, a portable one over Qt's own services, and an in-memory fake for tests.
#include "platform/DesktopShot.h"
#include "toolkit/Pointer.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QScreen>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <vector>

namespace tw {

// What a request for the clipboard's text brought back.
struct TClipboardText {
    enum class TResult {
        Text,      // Text holds it
        NoText,    // the clipboard is empty or holds no text
        TooLarge,  // more than TPlatform::ClipboardSizeLimit bytes, or sent in pieces (far beyond a colour)
        NoAnswer,  // its owner did not answer within TPlatform::ClipboardTimeLimitMs
        Unreadable // this platform cannot read it without waiting on another program
    };
    TResult Result = TResult::NoText;
    QString Text;
    // The clipboard's data in TPlatform::ColorMimeType, when its owner offered that type (Text is then
    // not asked for).
    QByteArray Own;
};

class TPlatform : public TPointer {
public:
    // A colour's text is short: more is not read, and an owner that takes longer is not waited for.
    static constexpr int ClipboardSizeLimit = 64 * 1024;
    static constexpr int ClipboardTimeLimitMs = 1000;
    // The clipboard type of the program's own that carries a copied colour beside its text.
    static constexpr const char* ColorMimeType = "application/x-tintwise-color";

    // The pointer's position for a caller that asks at a steady rate, as the sampling tick does. It may be
    // the answer to a question sent at the previous call, a tick old at most, so that the caller never
    // waits for the display server; any other pointer call in between makes the next answer a fresh one.
    virtual QPoint PolledCursorPos() { return CursorPos(); }
    // Copies the screen block `rect` (screen coordinates), every window included, into `into`, which is
    // (re)allocated as a Format_RGB32 image of rect's size when needed. What lies outside every screen
    // comes back black. A block partly or wholly off screen is no failure; False when the screen cannot be
    // read at all (what `into` then holds means nothing).
    virtual bool CaptureScreen(const QRect& rect, QImage& into) = 0;
    // Whether the screen round the pointer can be read at any time (an X11 session), or only as a still
    // image taken on request (a Wayland desktop, or a server that refused a capture). Where it cannot,
    // moving and confining the pointer do nothing either.
    virtual bool CanSampleLive() { return true; }
    // Why not, for the log; empty while it can.
    virtual QString NoLiveSamplingReason() { return {}; }
    // One still image of every screen, for a pick. `done` runs once, on the event loop or before this
    // returns; not at all after CancelDesktopShot.
    virtual void TakeDesktopShot(std::function<void(const TDesktopShot&)> done)
    {
        TDesktopShot shot;
        shot.Result = TDesktopShot::TResult::Failed;
        shot.Message = QStringLiteral("This desktop offers no still image of the screen.");
        done(shot);
    }
    virtual void CancelDesktopShot() {}
    // A key that runs `pressed` wherever the keyboard focus is, in place of any set before; an empty `key`
    // removes it. False, with `why` for the user, when the desktop offers no such key or another program
    // already holds it. A desktop that decides later (it may ask the user) runs `refused` with the message
    // instead, at most once and never after the key was replaced or removed.
    virtual bool SetGlobalShortcut(const QKeySequence& key, std::function<void()> pressed,
                                   std::function<void(const QString&)> refused, QString& why)
    {
        (void)pressed;
        (void)refused;
        if (key.isEmpty())
            return true;
        why = QStringLiteral("This desktop offers no global shortcut for %1.").arg(key.toString());
        return false;
    }
    // Runs `moved` (on the event loop) at the first motion of a pointing device after this call, so that
    // a sampling loop can rest while the pointer stands still; an empty `moved` stops it. False where the
    // desktop cannot tell: a loop must then keep polling. Warps by programs need not count as motion.
    virtual bool WatchMotion(std::function<void()> moved)
    {
        (void)moved;
        return false;
    }
    // Whether `window` is the foreground window, the one that receives the keyboard.
    virtual bool IsForegroundWindow(const QWidget& window) = 0;
    // Asks for the clipboard's text and returns at once: `done` runs once, on the event loop (never inside
    // this call), with the text or with why there is none. A new request replaces one still pending, whose
    // `done` then never runs.
    virtual void RequestClipboardText(std::function<void(const TClipboardText&)> done) = 0;
    virtual void SetClipboardText(const QString& text) = 0;
    // The text, and beside it `own` in ColorMimeType, which RequestClipboardText prefers.
    virtual void SetClipboardColor(const QString& text, const QByteArray& own) = 0;
    // The caption in the title bar of `window`'s top-level window. An implementation may write it to the
    // desktop without going through the widget, whose own windowTitle() then keeps an older caption.
    virtual void SetWindowCaption(QWidget& window, const QString& caption)
    {
        window.window()->setWindowTitle(caption);
    }
    // Makes `window`'s top-level window a dialog of `owner`'s (null: of none again), so that a desktop
    // which keeps nothing above a full-screen window still shows it above `owner`.
    virtual void SetTransientFor(QWidget& window, const QWidget* owner)
    {
        (void)window;
        (void)owner;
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
