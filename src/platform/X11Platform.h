#pragma once
// The desktop on X11, spoken to over xcb on a connection of its own: one round trip to read the cursor,
// one to copy a block of the screen, none to ask whether our window is in the foreground. What needs no
// answer (captions, the next pointer query) is sent together when the event loop goes idle.
#include "platform/Platform.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct xcb_connection_t;
class QSocketNotifier;
class QTimer;

namespace tw {

class TDesktopPortal;
class TPortalShortcut;
class TScreenCast;

class TX11Platform : public TPlatform {
public:
    // Connects to `display` (DISPLAY when empty). nullptr when no X display can be opened, so that the
    // program can refuse to start rather than show a magnifier that stays black.
    static std::unique_ptr<TX11Platform> Create(const QByteArray& display = {});
    ~TX11Platform() override;
    TX11Platform(const TX11Platform&) = delete;
    TX11Platform& operator=(const TX11Platform&) = delete;

    // Root-window coordinates. Without live sampling (see CanSampleLive) X knows the pointer only over X
    // windows, and moving or confining it does nothing. While the pointer is confined and found outside its
    // rectangle, it is moved back inside first.
    QPoint CursorPos() override;
    // The answer to the query sent at the previous call when that is recent (it has long arrived and
    // is read without waiting), and a new query sent for the next call.
    QPoint PolledCursorPos() override;
    // Clamped into the confining rectangle while there is one, as the pointer itself is. The pointer has
    // moved when it returns.
    void SetCursorPos(QPoint p) override;
    // Four XFixes pointer barriers round the rectangle (clipped to the screen), after moving the pointer
    // inside it. Barriers stop the pointer's own motion; a warp by another program is undone at the next
    // CursorPos.
    void ClipCursor(const QRect& screenRect) override;
    void ReleaseCursor() override;
    // A copy of the root window, every window included; what lies beyond it is black. False without live
    // sampling, and from a capture the server refuses on, which ends live sampling.
    bool CaptureScreen(const QRect& rect, QImage& into) override;
    // Not under a Wayland session (WAYLAND_DISPLAY or XDG_SESSION_TYPE=wayland), where X shows only
    // Xwayland's own windows and GetImage of the root fails, nor after a refused capture.
    bool CanSampleLive() override { return FNoLive.isEmpty() || CastLive(); }
    QString NoLiveSamplingReason() override { return FNoLive; }
    // With live sampling, a copy of the whole root window; otherwise the desktop portal's screenshot.
    void TakeDesktopShot(std::function<void(const TDesktopShot&)> done) override;
    void CancelDesktopShot() override;
    // Under a Wayland session, live sampling through the desktop's screen cast (X11ScreenShare.cpp).
    void OfferScreenShare(TCastTokenStore tokens) override;
    TScreenShare ScreenShare() override;
    QString ScreenShareReason() override;
    void StartScreenShare(QWidget& window) override;
    void StopScreenShare(bool pause) override;
    void WatchScreenShare(std::function<void()> changed) override;
    bool LiveIsStreamed() override { return CastLive(); }
    // A key grab on the root window (with and without Caps Lock and Num Lock). Refused when another
    // program grabs the key already, and under a Wayland session, where X sees keys only while one of
    // its own windows has the focus.
    bool SetGlobalShortcut(const QKeySequence& key, std::function<void()> pressed,
                           std::function<void(const QString&)> refused, QString& why) override;
    // XInput 2 raw motion on the root window: every motion of a pointing device, wherever the pointer is
    // and whatever holds a grab; warps make none. Selected only while watched, so that a moving pointer
    // wakes nobody twice. False without XInput 2.
    bool WatchMotion(std::function<void()> moved) override;
    // Qt's own activation state of the window, kept up to date from X focus events: no round trip.
    bool IsForegroundWindow(const QWidget& window) override;
    // ConvertSelection of CLIPBOARD (UTF8_STRING, then STRING) into a property of a small window of our
    // own; the SelectionNotify and the property's contents are read from the event stream when they come,
    // never waited for. An answer sent in pieces (INCR) or longer than the size limit is refused without
    // reading it, and the window is dropped so that an owner still writing to it fails and stops.
    void RequestClipboardText(std::function<void(const TClipboardText&)> done) override;
    void SetClipboardText(const QString& text) override;
    void SetClipboardColor(const QString& text, const QByteArray& own) override;
    // _NET_WM_NAME and WM_NAME written directly for a Latin-1 caption of a created window; Qt's own
    // path otherwise, and while assistive technology may read the widget's title.
    void SetWindowCaption(QWidget& window, const QString& caption) override;
    // WM_TRANSIENT_FOR, written or deleted at once.
    void SetTransientFor(QWidget& window, const QWidget* owner) override;
    // The icon name of the top-level window (_NET_WM_ICON_NAME and WM_ICON_NAME); nothing when unchanged.
    void SetTaskbarTitle(QWidget& window, const QString& title) override;
    // xdg-open with the address as its one argument; no shell.
    void OpenUrl(const QUrl& url) override;
    QString ProgramFolder() override;
    // The monitors as the X server knows them, in root pixels: RandR's monitors when it has more than one,
    // else Xinerama's heads, else the root. (Qt's screens come from RandR alone, so a server whose heads
    // are Xinerama's would show one screen.) Read again after the root or RandR's layout changes, and at
    // each desktop shot.
    std::vector<QRect> ScreenRects() override;

    // Whether the server offers pointer barriers (XFixes 5); without them the pointer is only brought back
    // into its rectangle by SetCursorPos and CursorPos.
    bool CanConfinePointer() const { return FCanConfine; }
    // The confining rectangle in force, or an empty one.
    QRect CursorClip() const { return FClip; }

private:
    TX11Platform(xcb_connection_t* connection, int screenNumber);
    // The X server's own screen can be read (no Wayland session in front of it).
    bool XLive() const { return FNoLive.isEmpty(); }
    // Live samples come from the screen cast: X cannot read the screen, the cast has a picture.
    bool CastLive() const;
    // The pointer in the cast's plane, the last place it was seen on a shared monitor.
    QPoint CastPointer();
    bool CaptureCast(const QRect& rect, QImage& into);
    // A pick's still image from the cast's last pictures; false where there is no cast.
    bool CastShot(const std::function<void(const TDesktopShot&)>& done);
    // Ends live sampling for good, and says why once.
    void StopLiveSampling(const QString& reason);
    // Handles the events that have arrived; `queuedOnly`: those xcb has read already, no system call.
    void DrainEvents(bool queuedOnly = false);
    // The socket's reader: on while something waits for events of this connection (the pick key, a motion
    // watch), off otherwise.
    void ListenForEvents();
    // Brings a pointer found outside the confining rectangle back inside.
    QPoint Confined(QPoint at);
    // Forgets the query sent ahead: the pointer may have moved since (a warp, a fresher read).
    void DropPolledQuery();
    // Waits until the server has handled every request sent so far.
    void Sync();
    // Requests nobody waits on go out together when the event loop next goes idle (at once without one).
    void FlushWhenIdle();
    // A name property pair of `window`: `text` in UTF-8 (when the server knows the atoms) and as a
    // Latin-1 STRING.
    void WriteNames(std::uint32_t window, std::uint32_t utf8Name, std::uint32_t latin1Name,
                    const QString& text);
    // Releases the key and forgets it.
    void UngrabShortcut();
    // Releases the key's grabs and keeps it.
    void ReleaseShortcutKeys();
    bool GrabShortcutKeys(const QKeySequence& key, QString& why);
    void RegrabShortcut();
    // The clipboard request under way: asks its owner for `target`; reads its answer; ends it.
    void ConvertClipboard(std::uint32_t target);
    void ClipboardNotified(std::uint32_t requestor, std::uint32_t selection, std::uint32_t target,
                           std::uint32_t property);
    void PollClipboardProperty();
    void FinishClipboardRequest(TClipboardText answer);
    void DropClipboardWindow();
    void CreateBarriers();
    void DestroyBarriers();
    std::uint32_t InternAtom(const char* name);
    std::vector<QRect> ReadScreenRects();

    struct TChannel {
        int Shift = 0; // of the lowest bit of the mask
        int Bits = 0;
    };
    static TChannel ChannelOf(std::uint32_t mask);

    xcb_connection_t* FConnection;
    std::uint32_t FRoot = 0;
    int FRootWidth = 0;
    int FRootHeight = 0;
    // ZPixmap layout of the root window.
    int FBitsPerPixel = 0;
    int FScanlinePad = 32;
    bool FMsbFirst = false;
    bool FTrueColor = false;
    TChannel FRed, FGreen, FBlue;

    // The monitors, as ScreenRects last read them; empty: to be read again.
    std::vector<QRect> FScreens;
    bool FHasRandrMonitors = false;   // RandR 1.5
    std::uint8_t FRandrEventBase = 0; // 0: no RandR events selected
    bool FHasXinerama = false;

    bool FCanConfine = false;
    QRect FClip;
    std::vector<std::uint32_t> FBarriers;
    // The pointer query sent ahead by PolledCursorPos, and when.
    std::optional<unsigned int> FPolledQuery;
    std::chrono::steady_clock::time_point FPolledAt;

    QMetaObject::Connection FIdleFlush;

    std::uint32_t FNetWmName = 0;
    std::uint32_t FNetWmIconName = 0;
    std::uint32_t FUtf8String = 0;
    unsigned long long FTitleWindow = 0;
    QString FTitle;

    // The root key grabs of the global shortcut (key code, modifiers), and what a press runs.
    std::vector<std::pair<std::uint8_t, std::uint16_t>> FShortcutGrabs;
    std::uint8_t FXInputOpcode = 0; // 0: no XInput 2
    std::function<void()> FMotion;
    QKeySequence FShortcutKey;
    std::function<void()> FShortcutPressed;
    std::function<void(const QString&)> FShortcutRefused;
    std::unique_ptr<QSocketNotifier> FEventNotifier;
    QMetaObject::Connection FQueuedDrain;

    std::uint32_t FClipboardAtom = 0;
    std::uint32_t FIncrAtom = 0;
    std::uint32_t FClipProperty = 0;
    std::uint32_t FColorTarget = 0; // the atom of ColorMimeType
    std::uint32_t FClipTarget = 0;  // what the request under way asked for
    std::uint32_t FClipWindow = 0;                        // made for a request, dropped after a refused one
    std::function<void(const TClipboardText&)> FClipDone; // set while a request is under way
    std::optional<unsigned int> FClipPropertyQuery;
    std::unique_ptr<QTimer> FClipTimer;

    QString FNoLive;
    // Owned by the application object: it lives on the session bus, which goes with the application.
    QPointer<TDesktopPortal> FPortal;
    QPointer<TPortalShortcut> FShortcutPortal; // the global shortcut on a Wayland desktop
    // Owned by the application object too, for the same reason.
    QPointer<TScreenCast> FCast;
    std::function<void()> FCastChanged; // WatchScreenShare's
    QPoint FCastPointer;
};

} // namespace tw
