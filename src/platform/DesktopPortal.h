#pragma once
// The desktop portal over D-Bus, for a pick where the screen cannot be read directly (a Wayland desktop):
// one non-interactive Screenshot, and where that is missing, refused or unanswered, the desktop's own
// one-shot PickColor. Each request answers later through a Response signal on a request object of its own,
// so the connection stays open and the signal is listened for before the call goes out.
#include "platform/DesktopShot.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <chrono>
#include <functional>

class QDBusObjectPath;
class QDBusPendingCallWatcher;

namespace tw {

class TDesktopPortal : public QObject {
    Q_OBJECT
public:
    explicit TDesktopPortal(const QDBusConnection& bus, QObject* parent = nullptr);
    ~TDesktopPortal() override;

    // A screenshot that brings no answer in this time is given up (a permission nobody is asked for).
    std::chrono::milliseconds ScreenshotTimeout{5000};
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

private slots:
    void OnResponse(uint response, const QVariantMap& results);

private:
    enum class TStep { Idle, Screenshot, PickColor };
    void Send(TStep step);
    void OnCallFinished(QDBusPendingCallWatcher* call, TStep step, quint64 serial);
    void OnTimeout();
    // Screenshot did not work out: the desktop's own picker, with `note` kept for the caller.
    void FallBack(const QString& note);
    void Finish(const TDesktopShot& shot);
    // Stops listening to the request object, and asks the portal to close it when it is still open.
    void DropRequest(bool close);
    // The image the portal wrote, read from a local file only, which is then deleted.
    static QImage TakeFile(const QString& uri, QString& why);

    QDBusConnection FBus;
    TStep FStep = TStep::Idle;
    QString FRequestPath; // where the Response signal will come from
    QString FHandle;      // what the portal answered the call with (normally the same path)
    QString FNote;
    quint64 FSerial = 0; // tells a stale call's answer from the current one
    QTimer FTimer;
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

    // Binds `key` in place of any key before. `pressed` runs on every activation; `refused` runs once, from
    // the event loop, with a message for the user when the desktop offers no such key or declines it.
    void Bind(const QKeySequence& key, std::function<void()> pressed,
              std::function<void(const QString&)> refused);
    // Ends the session; no callback runs afterwards.
    void Unbind();
    bool Bound() const { return FStep == TStep::Bound; }

    // The key in the portal's trigger syntax ("CTRL+ALT+p"); empty for a key it has no name for.
    static QString Trigger(const QKeySequence& key);

private slots:
    void OnResponse(uint response, const QVariantMap& results);
    void OnActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                     const QVariantMap& options);

private:
    enum class TStep { Idle, Version, CreateSession, BindShortcuts, Bound };
    void Call(TStep step, QDBusMessage call, const QString& token);
    void OnVersion(QDBusPendingCallWatcher* call, quint64 serial);
    void OnCallFinished(QDBusPendingCallWatcher* call, TStep step, quint64 serial);
    void Refuse(const QString& why);
    void DropRequest();
    QString Token();

    QDBusConnection FBus;
    TStep FStep = TStep::Idle;
    QKeySequence FKey;
    QString FRequestPath;
    QString FHandle;
    QString FSession;
    quint64 FSerial = 0;
    std::function<void()> FPressed;
    std::function<void(const QString&)> FRefused;
};

} // namespace tw
