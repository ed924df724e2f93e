/*
 * Carries one portal method call from its start to a single outcome. Start looks up which
 * connection owns the portal's name, has the bus launch the portal if there is none, and then Send
 * subscribes to the expected request path before making the call. The result comes later as a
 * Response signal to OnSignal. FStep records the stage, and the reply handlers check it first, so
 * a reply that comes after the end is dropped. One timer covers the whole course.
 */
#include "platform/PortalRequest.h"

#include "toolkit/Log.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <utility>

namespace tw {

using namespace portal;

namespace {

const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");

const char* EndName(TPortalRequest::TEnd end)
{
    switch (end) {
    case TPortalRequest::TEnd::Answered: return "answered";
    case TPortalRequest::TEnd::Failed: return "failed";
    case TPortalRequest::TEnd::TimedOut: return "timed out";
    case TPortalRequest::TEnd::OwnerGone: return "portal gone";
    case TPortalRequest::TEnd::Cancelled: return "cancelled";
    }
    return "?";
}

TPortalRequest::TOutcome Outcome(TPortalRequest::TEnd end, const QString& reason)
{
    TPortalRequest::TOutcome outcome;
    outcome.End = end;
    outcome.Reason = reason;
    return outcome;
}

} // namespace

TPortalRequest::TPortalRequest(const QDBusConnection& bus, const QString& interface, const QString& method,
                               QVariantList arguments, QVariantMap options, std::chrono::milliseconds timeout,
                               QObject* parent)
    : QObject(parent), FBus(bus), FInterface(interface), FMethod(method), FArguments(std::move(arguments)),
      FOptions(std::move(options)), FTimeout(timeout)
{
    // The same token goes into the options and into FExpected, which is how the request's path is
    // known before the portal has replied.
    const QString token = NewToken();
    FOptions.insert(QStringLiteral("handle_token"), token);
    FExpected = ObjectPath(FBus, QStringLiteral("request"), token);
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        End(Outcome(TEnd::TimedOut,
                    QStringLiteral("no answer within %1 ms").arg(qlonglong(FTimeout.count()))));
    });
}

// FDying makes End close a request the portal holds but skip deleteLater, since the object is
// already being destroyed.
TPortalRequest::~TPortalRequest()
{
    FDying = true;
    End(Outcome(TEnd::Cancelled, QStringLiteral("dropped with its owner")));
}

QString TPortalRequest::NewToken()
{
    std::array<quint32, 4> bits;
    QRandomGenerator::system()->fillRange(bits.data(), bits.size());
    QString token = QStringLiteral("tintwise_");
    // Each word is padded to eight hex digits, so 0x1f gives 0000001f and the token has 32 digits
    // after its prefix whatever the values.
    for (quint32 word : bits)
        token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return token;
}

QString TPortalRequest::ObjectPath(const QDBusConnection& bus, const QString& kind, const QString& token)
{
    // A unique name such as :1.42 loses its colon and has its dots replaced, because a path
    // element allows neither; the request path then ends in request/1_42/ and the token.
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QLatin1Char('/') + kind + QLatin1Char('/') + sender + QLatin1Char('/') + token;
}

QString TPortalRequest::AddSessionToken()
{
    const QString token = NewToken();
    FOptions.insert(QStringLiteral("session_handle_token"), token);
    return ObjectPath(FBus, QStringLiteral("session"), token);
}

void TPortalRequest::Start(TDone done)
{
    // A second Start is ignored, and the `done` passed to it is never called.
    if (FStep != TStep::Idle)
        return;
    FDone = std::move(done);
    FStep = TStep::Resolving;
    // Set once for look-up, launch, call and wait together; no later step restarts it.
    FTimer.start(FTimeout);
    if (!FBus.isConnected()) {
        // `done` never runs inside Start.
        QTimer::singleShot(0, this, [this] {
            Fail(QDBusError::errorString(QDBusError::Disconnected), QStringLiteral("no session bus"));
        });
        return;
    }
    // Listening for the name's owner before asking who it is: a change after the answer cannot be missed.
    FBus.connect(kBus, kBusPath, kBus, QStringLiteral("NameOwnerChanged"), {kService}, QString(), this,
                 SLOT(OnOwnerChanged(QString, QString, QString)));
    Resolve();
}

void TPortalRequest::Cancel() { End(Outcome(TEnd::Cancelled, QStringLiteral("cancelled"))); }

void TPortalRequest::Resolve()
{
    FStep = TStep::Resolving;
    QDBusMessage owner = QDBusMessage::createMethodCall(kBus, kBusPath, kBus, QStringLiteral("GetNameOwner"));
    owner << kService;
    // The call gets only what is left of the total: with a limit of 30000 ms and 4000 ms spent,
    // 26000. The floor of 1 keeps out a negative value, which D-Bus would take as its own default
    // timeout.
    auto* watcher =
        new QDBusPendingCallWatcher(FBus.asyncCall(owner, std::max(1, FTimer.remainingTime())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &TPortalRequest::OnOwner);
}

void TPortalRequest::OnOwner(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    if (FStep != TStep::Resolving)
        return;
    const QDBusPendingReply<QString> reply = *call;
    // FStarted allows one launch. If the name still has no owner at the second look-up, that error
    // falls through to Fail, so the two steps cannot loop.
    if (reply.isError() &&
        reply.error().name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") && !FStarted) {
        // The portal is started on demand; the bus knows how where it is installed.
        FStarted = true;
        FStep = TStep::Starting;
        QDBusMessage start =
            QDBusMessage::createMethodCall(kBus, kBusPath, kBus, QStringLiteral("StartServiceByName"));
        start << kService << uint(0);
        auto* watcher =
            new QDBusPendingCallWatcher(FBus.asyncCall(start, std::max(1, FTimer.remainingTime())), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, &TPortalRequest::OnStarted);
        return;
    }
    if (reply.isError()) {
        Fail(reply.error().name(), reply.error().message());
        return;
    }
    FOwner = reply.value();
    Send();
}

void TPortalRequest::OnStarted(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    if (FStep != TStep::Starting)
        return;
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) {
        Fail(reply.error().name(), reply.error().message());
        return;
    }
    // The reply to StartServiceByName carries only a status code, so the owner's unique name has
    // to be looked up again.
    Resolve();
}

void TPortalRequest::Send()
{
    FStep = TStep::Calling;
    // Before the call goes out, so that an answer cannot come before anyone listens.
    Listen(FExpected);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, FInterface, FMethod);
    QVariantList arguments = FArguments;
    arguments << FOptions;
    call.setArguments(arguments);
    auto* watcher =
        new QDBusPendingCallWatcher(FBus.asyncCall(call, std::max(1, FTimer.remainingTime())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &TPortalRequest::OnCallFinished);
    qCInfo(lcPortal) << FMethod << "sent to" << FOwner << "answering on" << FExpected;
}

void TPortalRequest::OnCallFinished(QDBusPendingCallWatcher* call)
{
    call->deleteLater();
    // The Response can overtake the method's own reply. End has then run already, and this reply
    // has nothing left to do.
    if (FStep != TStep::Calling)
        return;
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        Fail(reply.error().name(), reply.error().message());
        return;
    }
    const QString from = reply.reply().service();
    if (from != FOwner) {
        // The name moved between the look-up and the call: the request lives with whoever answered.
        const QString was = std::exchange(FOwner, from);
        End(Outcome(TEnd::OwnerGone, QStringLiteral("the call reached %1, not %2").arg(from, was)));
        return;
    }
    FStep = TStep::Waiting;
    // Older portals chose the path themselves.
    const QString handle = reply.value().path();
    // The expected path stays in FListening beside the new one, and End addresses its Close to
    // FHandle once that is set.
    if (handle != FExpected) {
        FHandle = handle;
        Listen(handle);
    }
}

void TPortalRequest::Listen(const QString& path)
{
    // The sender is filtered twice: by the bus, which sends only the owner's signals here, and in OnSignal.
    if (FBus.connect(FOwner, path, kRequest, kResponse, this, SLOT(OnSignal(QDBusMessage))))
        FListening << path;
}

void TPortalRequest::OnSignal(const QDBusMessage& message)
{
    // Calling is accepted as well as Waiting because the signal may come before the method's
    // reply.
    if (FStep != TStep::Calling && FStep != TStep::Waiting)
        return;
    if (message.service() != FOwner || !FListening.contains(message.path()) ||
        message.interface() != kRequest || message.member() != kResponse) {
        qCInfo(lcPortal) << "ignored" << message.member() << "on" << message.path() << "from"
                         << message.service() << "(the portal is" << FOwner << ")";
        return;
    }
    // The code and the result map are read by position below, so the signature is checked first. A
    // mismatch does not end the request; it goes on waiting until the timer fires.
    if (message.signature() != QStringLiteral("ua{sv}")) {
        qCInfo(lcPortal) << "ignored a Response with the signature" << message.signature();
        return;
    }
    const QVariantList args = message.arguments();
    // Any response code counts as Answered, even one that reports a refusal, so `done` has to look
    // at Response too.
    TOutcome answer = Outcome(TEnd::Answered, QStringLiteral("response %1").arg(args.value(0).toUInt()));
    answer.Response = args.value(0).toUInt();
    // A nested map arrives as a packed D-Bus argument, which qdbus_cast unpacks.
    answer.Results = qdbus_cast<QVariantMap>(args.value(1));
    End(answer);
}

void TPortalRequest::OnOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner)
{
    // Before the owner is known, the look-up's answer already says who owns the name after the change.
    if (name != kService || FOwner.isEmpty() || newOwner == FOwner)
        return;
    End(Outcome(TEnd::OwnerGone,
                newOwner.isEmpty() ? QStringLiteral("%1 left the bus").arg(oldOwner)
                                   : QStringLiteral("the name passed from %1 to %2").arg(FOwner, newOwner)));
}

void TPortalRequest::Fail(const QString& error, const QString& reason)
{
    TOutcome failure = Outcome(TEnd::Failed, reason);
    failure.Error = error;
    End(failure);
}

void TPortalRequest::End(TOutcome outcome)
{
    // The first outcome wins. A Cancel after the end, or the destructor that follows deleteLater,
    // stops here.
    if (FStep == TStep::Ended)
        return;
    // Both flags are read before FStep is overwritten. In the steps before Calling nothing has
    // been sent to the portal, so there is no request to close.
    const bool started = FStep != TStep::Idle;
    const bool held = FStep == TStep::Calling || FStep == TStep::Waiting;
    FStep = TStep::Ended;
    FTimer.stop();
    FBus.disconnect(kBus, kBusPath, kBus, QStringLiteral("NameOwnerChanged"), {kService}, QString(), this,
                    SLOT(OnOwnerChanged(QString, QString, QString)));
    for (const QString& path : std::as_const(FListening))
        FBus.disconnect(FOwner, path, kRequest, kResponse, this, SLOT(OnSignal(QDBusMessage)));
    FListening.clear();
    const bool givenUp =
        outcome.End == TEnd::TimedOut || outcome.End == TEnd::OwnerGone || outcome.End == TEnd::Cancelled;
    // To the connection that holds the request, not the name: a new owner never had it.
    if (givenUp && held && FBus.isConnected())
        FBus.asyncCall(QDBusMessage::createMethodCall(FOwner, FHandle.isEmpty() ? FExpected : FHandle,
                                                      kRequest, QStringLiteral("Close")));
    outcome.Owner = FOwner;
    if (started)
        qCInfo(lcPortal).noquote() << FMethod << EndName(outcome.End) << "-" << outcome.Reason
                                   << outcome.Error;
    // `done` is moved out of the member first, and no member is touched after it has run.
    // deleteLater only schedules the deletion, so the object outlives the callback. A Cancel
    // before Start also gets this far and frees the object, without a log line.
    TDone done = std::exchange(FDone, nullptr);
    if (FDying)
        return;
    deleteLater();
    if (outcome.End != TEnd::Cancelled && done)
        done(outcome);
}

} // namespace tw
