#pragma once
// The desktop portal over D-Bus, for a pick where the screen cannot be read directly (a Wayland desktop):
// one non-interactive Screenshot, and where that is missing, refused or unanswered, the desktop's own
// one-shot PickColor. Each call is a TPortalRequest, which takes its answer from the portal alone.
#include "platform/DesktopShot.h"
#include "platform/PortalRequest.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <chrono>
#include <functional>

class QDBusPendingCallWatcher;

namespace tw {

class TDesktopPortal : public QObject {
    Q_OBJECT
public:
    explicit TDesktopPortal(const QDBusConnection& bus, QObject* parent = nullptr);
    ~TDesktopPortal() override;

    // A screenshot that brings no answer in this time is given up (a permission nobody is asked for).
    std::chrono::milliseconds ScreenshotTimeout{5000};
    // The desktop's picker waits for the user, but not for ever.
    std::chrono::milliseconds PickTimeout{std::chrono::minutes(5)};
    // The window the desktop may show its dialogs for ("x11:<hex id>"), empty for none.
    QString ParentWindow;
    // The screens' bounding rectangle in pointer coordinates, reported with the image.
    QRect Desktop;

    // `done` runs once, from the event loop: the image, the colour PickColor chose, a cancel, or what is
    // missing. A request already running is cancelled first.
    void TakeShot(std::function<void(const TDesktopShot&)> done);
    // Drops the request in progress (and asks the portal to close it); `done` does not run.
    void Cancel();
    bool Busy() const { return FStep != TStep::Idle; }

private:
    enum class TStep { Idle, Screenshot, PickColor };
    void Send(TStep step);
    void OnScreenshot(const TPortalRequest::TOutcome& outcome);
    void OnPickColor(const TPortalRequest::TOutcome& outcome);
    // Screenshot did not work out: the desktop's own picker, with `note` kept for the caller.
    void FallBack(const QString& note);
    void Finish(const TDesktopShot& shot);
    // The image the portal wrote, read from a local file only, which is then deleted.
    static QImage TakeFile(const QString& uri, QString& why);

    QDBusConnection FBus;
    TStep FStep = TStep::Idle;
    QPointer<TPortalRequest> FRequest;
    QString FNote;
    std::function<void(const TDesktopShot&)> FDone;
};

// A desktop-wide key through the portal's GlobalShortcuts: a session of our own with one shortcut bound in
// it, pressed whenever the portal signals Activated for it. Binding may ask the user, so its outcome comes
// later.
class TPortalShortcut : public QObject {
    Q_OBJECT
public:
    explicit TPortalShortcut(const QDBusConnection& bus, QObject* parent = nullptr);
    ~TPortalShortcut() override;

    // The window the desktop may show its dialog for ("x11:<hex id>"), empty for none.
    QString ParentWindow;
    // Making a session asks nobody; binding may wait for the user.
    std::chrono::milliseconds SessionTimeout{25000};
    std::chrono::milliseconds BindTimeout{std::chrono::minutes(5)};

    // Binds `key` in place of any key before. `pressed` runs on every activation; `refused` runs once, from
    // the event loop, with a message for the user when the desktop offers no such key or declines it.
    void Bind(const QKeySequence& key, std::function<void()> pressed,
              std::function<void(const QString&)> refused);
    // Ends the session; no callback runs afterwards.
    void Unbind();
    bool Bound() const { return FStep == TStep::Bound; }

    // The key in the portal's trigger syntax ("CTRL+ALT+p"); empty for a key it has no name for.
    static QString Trigger(const QKeySequence& key);

private Q_SLOTS:
    void OnSignal(const QDBusMessage& message);
    void OnOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    enum class TStep { Idle, Version, CreateSession, BindShortcuts, Bound };
    void OnVersion(QDBusPendingCallWatcher* call, quint64 serial);
    void OnSession(const TPortalRequest::TOutcome& outcome);
    void OnBound(const TPortalRequest::TOutcome& outcome);
    // The session's signals, from the portal that made it only.
    void Listen(bool on);
    void Refuse(const QString& why);

    QDBusConnection FBus;
    TStep FStep = TStep::Idle;
    QKeySequence FKey;
    QPointer<TPortalRequest> FRequest;
    QString FSession;
    QString FOwner; // the portal's unique name that made the session
    quint64 FSerial = 0;
    std::function<void()> FPressed;
    std::function<void(const QString&)> FRefused;
};

} // namespace tw
