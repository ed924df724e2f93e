#pragma once
// Everything the program needs from the desktop, behind one interface: the X11 implementation for
// Linux, a portable one over Qt's own services, and an in-memory fake for tests.
#include "platform/DesktopShot.h"
#include "platform/ScreenScale.h"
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

// Where a screen cast keeps the desktop's restore token between runs (it lets the next start share the
// screen without asking the user again).
struct TCastTokenStore {
    std::function<QString()> Load;
    std::function<void(const QString&)> Save; // an empty token drops the one kept
};

// Live sampling that the desktop lends only when the user agrees: a Wayland desktop's screen cast.
enum class TScreenShare {
    None,      // not needed (an X11 session) or not offered by this desktop
    Probing,   // asking the desktop what it offers
    Unasked,   // offered; the user has not agreed yet
    Starting,  // asked for; the desktop may be showing its dialog
    Waiting,   // shared; the desktop's first picture has not come yet
    Live,      // the pointer is over a shared monitor
    OffShared, // the pointer is over a monitor that is not shared
    Declined,  // the user said no in the desktop's dialog
    Refused,   // the desktop refused or did not answer
    Ended,     // the desktop ended it, or the user did from the desktop's indicator
    Stopped,   // the user stopped it from the window
    Paused,    // while the window is minimised; resumes without a dialog
};

// Asked for or under way: the desktop's indicator is (or is about to be) lit.
inline bool ShareRunning(TScreenShare share)
{
    return share == TScreenShare::Starting || share == TScreenShare::Waiting || share == TScreenShare::Live ||
           share == TScreenShare::OffShared;
}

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
    // ---- the screen cast, where the desktop lends live sampling only on request ----
    // Starts asking the desktop whether it offers a screen cast that says where the pointer is. Nothing
    // where live sampling needs no consent.
    virtual void OfferScreenShare(TCastTokenStore tokens) { (void)tokens; }
    virtual TScreenShare ScreenShare() { return TScreenShare::None; }
    // Why it is not live, for the log and the hint line; empty while it is.
    virtual QString ScreenShareReason() { return {}; }
    // Asks the desktop to share the screen (its dialog comes up unless a kept token restores the choice),
    // on behalf of `window`.
    virtual void StartScreenShare(QWidget& window) { (void)window; }
    // Ends the share, for good (Stopped) or until StartScreenShare (Paused).
    virtual void StopScreenShare(bool pause) { (void)pause; }
    // Runs `changed` on the event loop whenever ScreenShare() may have changed; empty stops it.
    virtual void WatchScreenShare(std::function<void()> changed) { (void)changed; }
    // Whether live samples arrive as the desktop sends them (a screen cast) rather than at the reader's
    // pace: the reader then needs no timer, and WatchMotion also wakes it for a new picture.
    virtual bool LiveIsStreamed() { return false; }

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
    // The geometry of every screen of the desktop, in screen coordinates (device pixels).
    virtual std::vector<QRect> ScreenRects()
    {
        std::vector<QRect> rects;
        for (const TScreenScale& s : ScreenScales())
            rects.push_back(s.Device());
        return rects;
    }
    // How Qt scales each of its screens: where windows go in logical pixels, and the device pixels to one.
    virtual std::vector<TScreenScale> ScreenScales()
    {
        std::vector<TScreenScale> scales;
        for (const QScreen* s : QGuiApplication::screens())
            scales.push_back({s->geometry(), s->devicePixelRatio()});
        return scales;
    }
    // Between screen coordinates (device pixels) and Qt's global coordinates (logical pixels), for the
    // widgets that meet a screen position: a pick overlay, a confined drag, the saved window bounds.
    QPointF ToDevice(QPointF logical) { return LogicalToDevice(logical, ScreenScales()); }
    QPointF ToLogical(QPointF device) { return DeviceToLogical(device, ScreenScales()); }
    QRect DeviceRect(const QRect& logical) override { return LogicalToDeviceRect(logical, ScreenScales()); }
    QRect LogicalRect(const QRect& device) { return DeviceToLogicalRect(device, ScreenScales()); }
    // ScreenRects in logical pixels, for laying out windows.
    std::vector<QRect> LogicalScreenRects()
    {
        const std::vector<TScreenScale> scales = ScreenScales();
        std::vector<QRect> rects;
        for (const QRect& r : ScreenRects())
            rects.push_back(DeviceToLogicalRect(r, scales));
        return rects;
    }
};

} // namespace tw
