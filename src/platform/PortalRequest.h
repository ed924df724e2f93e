#pragma once
// One call to the desktop portal that answers later through a Request object: Screenshot, PickColor, the
// GlobalShortcuts and ScreenCast session calls alike. Any program on the session bus can send a signal that
// looks like the portal's answer, so an answer counts only when it comes from the connection that owned
// org.freedesktop.portal.Desktop when the call went out, and a change of that owner ends the request. The
// handle token is random, so the request's path cannot be guessed ahead of the call either.
//
// The object frees itself when the request ends; whoever started it keeps a QPointer to cancel it.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <chrono>
#include <functional>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace tw {

// The names every portal call is addressed by: the portal's, and the bus's own for its owner.
namespace portal {
inline const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kBus = QStringLiteral("org.freedesktop.DBus");
inline const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
} // namespace portal

class TPortalRequest : public QObject {
    Q_OBJECT
public:
    enum class TEnd {
        Answered,  // Response holds the portal's code (0 done, 1 cancelled by the user, 2 other), Results
        Failed,    // the call itself failed: Error names the D-Bus error
        TimedOut,  // no answer within the time limit
        OwnerGone, // the portal that took the call left the bus or gave up its name
        Cancelled, // by Cancel() or the destructor; `done` is not told
    };
    struct TOutcome {
        TEnd End = TEnd::Failed;
        uint Response = 2;
        QVariantMap Results;
        QString Error;  // the D-Bus error name of a failed call
        QString Reason; // what happened, for the log and for messages
        QString Owner;  // the portal's unique bus name, whose later signals (a session's) can be trusted
    };
    using TDone = std::function<void(const TOutcome&)>;

    // `interface`.`method`(`arguments`..., options) on the portal object; every portal method that answers
    // through a Request takes its options last. `handle_token` is added to `options`.
    TPortalRequest(const QDBusConnection& bus, const QString& interface, const QString& method,
                   QVariantList arguments, QVariantMap options, std::chrono::milliseconds timeout,
                   QObject* parent = nullptr);
    // A request still running is closed; `done` does not run.
    ~TPortalRequest() override;

    // For a CreateSession call: adds a random session_handle_token and returns the path the session will
    // have. Before Start.
    QString AddSessionToken();
    // Sends the call. `done` runs once, from the event loop, and the object is deleted after it.
    void Start(TDone done);
    // Gives up: the portal is asked to close the request, `done` does not run, and the object is deleted.
    void Cancel();

    // Where the portal will put the request (or a session) named by `token` for this connection.
    static QString ObjectPath(const QDBusConnection& bus, const QString& kind, const QString& token);
    // 128 random bits from the system's generator, as a valid object path element.
    static QString NewToken();

private Q_SLOTS:
    void OnSignal(const QDBusMessage& message);
    void OnOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    enum class TStep { Idle, Resolving, Starting, Calling, Waiting, Ended };
    void Resolve();
    void OnOwner(QDBusPendingCallWatcher* call);
    void OnStarted(QDBusPendingCallWatcher* call);
    void Send();
    void OnCallFinished(QDBusPendingCallWatcher* call);
    void Listen(const QString& path);
    // The one place the request ends: stops listening, asks the portal to close the request when giving up
    // on one it holds, tells `done` unless the caller gave up, and frees the object.
    void End(TOutcome outcome);
    void Fail(const QString& error, const QString& reason);

    QDBusConnection FBus;
    QString FInterface;
    QString FMethod;
    QVariantList FArguments;
    QVariantMap FOptions;
    std::chrono::milliseconds FTimeout;
    TStep FStep = TStep::Idle;
    QString FOwner;         // the portal's unique name, resolved before the call goes out
    QString FExpected;      // the request path the call will have, listened to before it goes out
    QString FHandle;        // the path the portal answered the call with, when it differs
    QStringList FListening; // request paths whose signals reach OnSignal
    bool FStarted = false;  // the bus was asked to start the portal
    bool FDying = false;
    QTimer FTimer;
    TDone FDone;
};

} // namespace tw
