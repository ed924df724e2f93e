#pragma once
// An in-memory desktop for tests: a QImage as the screen, a cursor, a foreground flag, a clipboard,
// and a record of every effect the program has on them.
#include "platform/Platform.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace tw {

class TFakePlatform : public TPlatform {
public:
    QImage Screen; // the whole screen; pixels outside it read black
    QPoint Cursor{0, 0};
    std::vector<QRect> Clips; // every rectangle the pointer was confined to, in order
    bool Clipped = false;
    bool Foreground = true;
    QString Clipboard;
    QByteArray ClipboardOwn; // what the clipboard holds in TPlatform::ColorMimeType; emptied by a text
    // How clipboard requests are answered. Unset: with Clipboard (TooLarge beyond the size limit) on the
    // event loop. Set, the test answers when it likes, or never.
    std::function<void(std::function<void(const TClipboardText&)> done)> OnClipboardRequest;
    int ClipboardRequests = 0;
    int ClipboardAnswers = 0; // answers given by the default path
    QString TaskbarTitle;
    int TaskbarTitles = 0; // number of SetTaskbarTitle calls
    QStringList OpenedUrls;
    QString Folder;
    std::vector<QRect> Screens; // the desktop's screens; none known when empty
    int Captures = 0;           // number of CaptureScreen calls
    int CursorReads = 0;
    std::function<void()> OnCursorRead; // lets a test look at the program while it reads the pointer
    std::function<void()> OnPolledCursorRead; // and at every read through PolledCursorPos
    // Whether the screen can be read live; when not, captures fail and the pointer is not moved.
    bool LiveSampling = true;
    QString NoLiveReason = QStringLiteral("a fake desktop without live sampling");
    // The answer to TakeDesktopShot. Unset: at once, the whole Screen at a scale of 1 (over Screens when
    // given). Set, the test answers when it likes (a pending request is what CancelDesktopShot drops).
    std::function<void(std::function<void(const TDesktopShot&)> done)> OnDesktopShot;
    std::function<void(const TDesktopShot&)> PendingShot;
    // The global shortcut held, what runs it, and whether the next one is refused as held elsewhere.
    QKeySequence GlobalShortcut;
    std::function<void()> GlobalShortcutPressed;
    std::function<void(const QString&)> GlobalShortcutRefused; // a desktop's later refusal
    bool GlobalShortcutTaken = false;
    const QWidget* TransientOwner = nullptr; // the owner last given to SetTransientFor
    // Whether WatchMotion works, and what it was last given (a test calls it as a device motion).
    bool CanWatchMotion = true;
    std::function<void()> MotionWatch;
    int ShotRequests = 0;
    int ShotCancels = 0;
    // A desktop that lends live sampling only on request: the share's state as the test sets it, the
    // token store the program offered, what it asked, and whether live samples come streamed.
    TScreenShare Share = TScreenShare::None;
    std::optional<TCastTokenStore> ShareTokens;
    QStringList ShareCalls; // "start", "stop", "pause"
    std::function<void()> ShareWatch;
    bool Streamed = false;
    // Sets the share's state and tells the program, as the desktop's answer would.
    void SetShare(TScreenShare share)
    {
        Share = share;
        if (ShareWatch)
            ShareWatch();
    }

    QPoint CursorPos() override;
    QPoint PolledCursorPos() override
    {
        if (OnPolledCursorRead)
            OnPolledCursorRead();
        return CursorPos();
    }
    void SetCursorPos(QPoint p) override;
    void ClipCursor(const QRect& screenRect) override;
    void ReleaseCursor() override;
    bool CaptureScreen(const QRect& rect, QImage& into) override;
    bool CanSampleLive() override { return LiveSampling; }
    QString NoLiveSamplingReason() override { return LiveSampling ? QString() : NoLiveReason; }
    void TakeDesktopShot(std::function<void(const TDesktopShot&)> done) override;
    void CancelDesktopShot() override;
    bool SetGlobalShortcut(const QKeySequence& key, std::function<void()> pressed,
                           std::function<void(const QString&)> refused, QString& why) override;
    bool WatchMotion(std::function<void()> moved) override
    {
        MotionWatch = CanWatchMotion ? std::move(moved) : nullptr;
        return CanWatchMotion;
    }
    void OfferScreenShare(TCastTokenStore tokens) override { ShareTokens = std::move(tokens); }
    TScreenShare ScreenShare() override { return Share; }
    void StartScreenShare(QWidget&) override { ShareCalls << QStringLiteral("start"); }
    void StopScreenShare(bool pause) override { ShareCalls << (pause ? QStringLiteral("pause") : QStringLiteral("stop")); }
    void WatchScreenShare(std::function<void()> changed) override { ShareWatch = std::move(changed); }
    bool LiveIsStreamed() override { return Streamed && LiveSampling; }
    bool IsForegroundWindow(const QWidget&) override { return Foreground; }
    void RequestClipboardText(std::function<void(const TClipboardText&)> done) override;
    void SetClipboardText(const QString& text) override
    {
        Clipboard = text;
        ClipboardOwn.clear();
    }
    void SetClipboardColor(const QString& text, const QByteArray& own) override
    {
        Clipboard = text;
        ClipboardOwn = own;
    }
    void SetTaskbarTitle(QWidget&, const QString& title) override
    {
        TaskbarTitle = title;
        ++TaskbarTitles;
    }
    void SetTransientFor(QWidget&, const QWidget* owner) override { TransientOwner = owner; }
    void OpenUrl(const QUrl& url) override { OpenedUrls << url.toString(); }
    QString ProgramFolder() override { return Folder; }
    std::vector<QRect> ScreenRects() override { return Screens; }
    // How Qt would scale the screens; none: logical and device pixels are the same.
    std::vector<TScreenScale> Scales;
    std::vector<TScreenScale> ScreenScales() override { return Scales; }

private:
    int FClipboardRequest = 0; // the latest request's number: an older one is not answered
    QObject FAnswers;          // what answers on the event loop goes with the fake
};

} // namespace tw
