/*
 * Runs a screen-cast session with the desktop portal and turns its streams into one plane that can
 * be sampled. A probe decides whether casting is offered; a start then goes through CreateSession,
 * SelectSources, StartCast, OpenStreams and OpenRemote, where the answer to one step launches the
 * next. Failures meet in StartFailed, and the ways out of a running cast meet in CloseSession.
 * FGeneration ties the asynchronous answers of a start to its session, so answers that arrive
 * after a close are ignored. Once pictures come, Layout places the monitors and the capture
 * methods read from their streams.
 */
#include "platform/ScreenCast.h"

#include "platform/PortalRequest.h"
#include "platform/ScreenStream.h"
#include "toolkit/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace tw {

using namespace portal;

namespace {

const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The portal's flags: monitors as sources; the pointer as metadata beside the picture; a restore token
// that lasts until the user revokes it.
constexpr uint kSourceMonitor = 1;
constexpr uint kCursorMetadata = 4;
constexpr uint kPersistUntilRevoked = 2;

// Reads an (ii) pair from a stream's properties.
std::optional<QPoint> Pair(const QVariant& v)
{
    // A property that is absent or not a D-Bus structure gives no value, and OpenStreams then
    // falls back to (0, 0). For a size that means an empty LogicalSize, which Layout leaves out
    // when it looks for the scale.
    if (!v.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument arg = v.value<QDBusArgument>();
    if (arg.currentType() != QDBusArgument::StructureType)
        return std::nullopt;
    int a = 0, b = 0;
    arg.beginStructure();
    arg >> a >> b;
    arg.endStructure();
    return QPoint(a, b);
}

} // namespace

TScreenCast::TScreenCast(const QDBusConnection& bus, TCastTokenStore tokens, QObject* parent)
    : QObject(parent), FBus(bus), FTokens(std::move(tokens))
{
    // The probe only sends its question here; the state stays Probing until the event loop
    // delivers the answer.
    Probe();
}

TScreenCast::~TScreenCast()
{
    if (FRequest)
        FRequest->Cancel();
    // Sends the portal a Close for a session still open and destroys the streams. The state is
    // left as it is, so no signal goes out during destruction.
    CloseSession();
}

bool TScreenCast::HasToken() const { return FTokens.Load && !FTokens.Load().isEmpty(); }

void TScreenCast::SetState(TState state, const QString& reason)
{
    // The reason counts as part of the state: going to Idle again with a new reason is still
    // announced, an exact repeat is not. Both fields are set before the signal so that a listener
    // reads the new values.
    if (state == FState && reason == FReason)
        return;
    FState = state;
    FReason = reason;
    qCInfo(lcPortal).noquote() << "screen cast:" << int(state) << reason;
    Q_EMIT StateChanged();
}

void TScreenCast::Probe()
{
    QDBusMessage get = QDBusMessage::createMethodCall(kService, kPath, kProperties, QStringLiteral("GetAll"));
    // GetAll fetches both capability masks in one call. Error replies, such as for a missing
    // portal, end in Unavailable, a state that Start does not accept.
    get << kScreenCast;
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(get, int(CallTimeLimit.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        QDBusPendingReply<QVariantMap> reply = *call;
        if (reply.isError()) {
            SetState(TState::Unavailable,
                     QStringLiteral("this desktop offers no screen cast (%1)").arg(reply.error().name()));
            return;
        }
        const QVariantMap props = reply.value();
        const uint cursors = props.value(QStringLiteral("AvailableCursorModes")).toUInt();
        const uint sources = props.value(QStringLiteral("AvailableSourceTypes")).toUInt();
        // The masks are sets of bits: cursor modes of 3 lack bit 4 and fail, while 7 contains it
        // and passes. A property the portal does not report reads as 0 and fails as well.
        if (!(cursors & kCursorMetadata) || !(sources & kSourceMonitor)) {
            // A cast that draws the pointer into the picture does not say where it is.
            SetState(TState::Unavailable,
                     QStringLiteral("this desktop's screen cast does not say where the pointer is"));
            return;
        }
        SetState(TState::Idle);
    });
}

void TScreenCast::Start()
{
    // A start is taken only when no session is being set up or running and the probe has
    // succeeded; in the other states the call does nothing.
    switch (FState) {
    case TState::Idle:
    case TState::Declined:
    case TState::Refused:
    case TState::Ended:
    case TState::Stopped:
    case TState::Paused: break;
    default: return;
    }
    FPauseWanted = false;
    // Clears what an earlier cast left behind before Starting is announced, so listeners do not
    // see old monitors under the new state.
    CloseSession();
    SetState(TState::Starting);
    CreateSession();
}

void TScreenCast::CreateSession()
{
    auto* request = new TPortalRequest(FBus, kScreenCast, QStringLiteral("CreateSession"), {}, {},
                                       CallTimeLimit, this);
    FRequest = request;
    const QString session = request->AddSessionToken();
    // Takes a fresh number for this start. The later steps copy it without raising it, so a single
    // increment in CloseSession invalidates whichever of them is pending.
    const int generation = ++FGeneration;
    request->Start([this, session, generation](const TPortalRequest::TOutcome& outcome) {
        if (generation != FGeneration)
            return;
        if (outcome.End != TPortalRequest::TEnd::Answered || outcome.Response != 0) {
            StartFailed(TState::Refused,
                        QStringLiteral("the desktop refused a screen-cast session (%1)").arg(outcome.Reason));
            return;
        }
        FOwner = outcome.Owner;
        // Older portals answer with a string, newer ones with an object path.
        QString handle = outcome.Results.value(QStringLiteral("session_handle")).toString();
        if (handle.isEmpty())
            handle = outcome.Results.value(QStringLiteral("session_handle")).value<QDBusObjectPath>().path();
        // The path worked out from the session token stands in when the reply names none.
        // Everything after this point addresses the session through FSession, and CloseSession
        // sends Close only when it is set.
        FSession = handle.isEmpty() ? session : handle;
        // Subscribed before the next step, so that a session the desktop closes during source
        // selection or its dialog is noticed.
        FBus.connect(FOwner, FSession, kSession, QStringLiteral("Closed"), this, SLOT(OnSessionClosed()));
        SelectSources();
    });
}

void TScreenCast::SelectSources()
{
    QVariantMap options{{QStringLiteral("types"), kSourceMonitor},
                        {QStringLiteral("multiple"), true},
                        {QStringLiteral("cursor_mode"), kCursorMetadata},
                        {QStringLiteral("persist_mode"), kPersistUntilRevoked}};
    const QString token = FTokens.Load ? FTokens.Load() : QString();
    // Remembered for two later decisions: how long StartCast waits, and whether StartFailed
    // discards the stored token.
    FUsedToken = !token.isEmpty();
    if (FUsedToken)
        options.insert(QStringLiteral("restore_token"), token);
    auto* request = new TPortalRequest(FBus, kScreenCast, QStringLiteral("SelectSources"),
                                       {QVariant::fromValue(QDBusObjectPath(FSession))}, options,
                                       CallTimeLimit, this);
    FRequest = request;
    const int generation = FGeneration;
    request->Start([this, generation](const TPortalRequest::TOutcome& outcome) {
        if (generation != FGeneration)
            return;
        if (outcome.End != TPortalRequest::TEnd::Answered || outcome.Response != 0) {
            StartFailed(TState::Refused,
                        QStringLiteral("the desktop refused to cast the monitors (%1)").arg(outcome.Reason));
            return;
        }
        StartCast();
    });
}

void TScreenCast::StartCast()
{
    // With a token no dialog is expected, so ten seconds are enough; without one the user may have
    // to choose monitors and gets five minutes.
    auto* request = new TPortalRequest(FBus, kScreenCast, QStringLiteral("Start"),
                                       {QVariant::fromValue(QDBusObjectPath(FSession)), FParentWindow}, {},
                                       FUsedToken ? CallTimeLimit : DialogTimeLimit, this);
    FRequest = request;
    const int generation = FGeneration;
    request->Start([this, generation](const TPortalRequest::TOutcome& outcome) {
        if (generation != FGeneration)
            return;
        // Response 1 is the portal's code for a user who cancelled. It is kept apart from other
        // failures because StartFailed drops a used token on Refused but not on Declined.
        if (outcome.End == TPortalRequest::TEnd::Answered && outcome.Response == 1) {
            StartFailed(TState::Declined, QStringLiteral("the screen was not shared"));
            return;
        }
        if (outcome.End != TPortalRequest::TEnd::Answered || outcome.Response != 0) {
            StartFailed(TState::Refused,
                        QStringLiteral("the desktop did not start the screen cast (%1)").arg(outcome.Reason));
            return;
        }
        // Each start hands out the next token; the one just used is spent.
        const QString next = outcome.Results.value(QStringLiteral("restore_token")).toString();
        // Saved even when the reply holds no token: the empty string then replaces the spent one,
        // and the next start asks the user instead of offering it again.
        if (FTokens.Save)
            FTokens.Save(next);
        OpenStreams(outcome.Results.value(QStringLiteral("streams")));
    });
}

void TScreenCast::OpenStreams(const QVariant& streams)
{
    // The streams arrive as an array of structures, each a PipeWire node number with a property
    // map. The reads have to follow that nesting exactly, as the D-Bus argument is a cursor that
    // moves forward with each one.
    FMonitors.clear();
    if (streams.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = streams.value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            uint node = 0;
            QVariantMap props;
            arg.beginStructure();
            arg >> node >> props;
            arg.endStructure();
            TMonitor monitor;
            monitor.Node = node;
            monitor.LogicalPos = Pair(props.value(QStringLiteral("position"))).value_or(QPoint());
            const QPoint size = Pair(props.value(QStringLiteral("size"))).value_or(QPoint());
            monitor.LogicalSize = QSize(size.x(), size.y());
            FMonitors.push_back(std::move(monitor));
        }
        arg.endArray();
    }
    if (FMonitors.empty()) {
        StartFailed(TState::Refused, QStringLiteral("the desktop shared no monitor"));
        return;
    }
    // Comes before the remotes are opened because the first-frame handler goes to Live only from
    // Waiting. The list is complete by now, so the indexes handed to OpenRemote stay valid for
    // this generation.
    SetState(TState::Waiting);
    for (std::size_t i = 0; i < FMonitors.size(); ++i)
        OpenRemote(i);
}

void TScreenCast::OpenRemote(std::size_t index)
{
    // One remote per stream: a PipeWire connection is one socket, not to be shared by two readers.
    QDBusMessage open =
        QDBusMessage::createMethodCall(kService, kPath, kScreenCast, QStringLiteral("OpenPipeWireRemote"));
    open << QVariant::fromValue(QDBusObjectPath(FSession)) << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(open, int(CallTimeLimit.count())), this);
    const int generation = FGeneration;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, index, generation](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // The generation is tested before the reply is used: after a close the list may be
                // empty or belong to another session, and the index would name the wrong monitor.
                if (generation != FGeneration || index >= FMonitors.size())
                    return;
                QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
                if (reply.isError() || !reply.value().isValid()) {
                    // One monitor without a stream fails the whole start, and the streams already
                    // opened for the others are closed with it.
                    StartFailed(TState::Refused,
                                QStringLiteral("the desktop gave no stream of the screen (%1)")
                                    .arg(reply.error().message()));
                    return;
                }
                // The descriptor in the reply is closed with it; the stream owns a copy.
                const int fd = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 3);
                // The copy is numbered 3 or higher, clear of the standard streams, and
                // close-on-exec keeps it out of programs started later. A negative result means
                // that it could not be made.
                if (fd < 0) {
                    StartFailed(TState::Refused, QStringLiteral("no file descriptor left for the stream"));
                    return;
                }
                TMonitor& monitor = FMonitors[index];
                monitor.Stream = std::make_unique<TScreenStream>(fd, monitor.Node);
                TScreenStream* stream = monitor.Stream.get();
                // Runs once for each monitor that delivers a picture. The first moves the state to
                // Live; a later one only repeats the layout, since its scale may be larger and
                // shift the origins of the others.
                connect(stream, &TScreenStream::FirstFrame, this, [this] {
                    Layout();
                    if (FState == TState::Waiting)
                        SetState(TState::Live);
                });
                connect(stream, &TScreenStream::NewFrame, this, &TScreenCast::Changed);
                connect(stream, &TScreenStream::PointerMoved, this,
                        [this, stream] { OnPointerMoved(stream); });
                connect(stream, &TScreenStream::Ended, this, &TScreenCast::OnStreamEnded);
                // A stream that failed while it was being constructed had no listener for its
                // signal yet, so its end is picked up here.
                if (stream->IsEnded())
                    OnStreamEnded(stream->EndReason());
            });
}

// A pointer reported before the first picture is accepted, as there is no frame size to test it
// against. Afterwards a hot spot at x 1920 on a frame 1920 wide is outside, because the last
// column is 1919.
bool TScreenCast::PointerOn(const TMonitor& m)
{
    // Near a seam the pointer's image overlaps both monitors, and both may report it; the one whose
    // picture holds the hot spot has it.
    return m.Stream && m.Stream->Pointer() &&
           (!m.Stream->HasFrame() || QRect(QPoint(), m.Stream->FrameSize()).contains(*m.Stream->Pointer()));
}

void TScreenCast::OnPointerMoved(TScreenStream* stream)
{
    for (std::size_t i = 0; i < FMonitors.size(); ++i) {
        if (FMonitors[i].Stream.get() != stream)
            continue;
        qCDebug(lcPlatform) << "pointer on monitor" << i << stream->Pointer().value_or(QPoint(-1, -1));
        // The order of two monitors' reports does not matter. If the new one speaks first it takes
        // FPointerMonitor, and the old one's departure then changes nothing; if the old one speaks
        // first, the pointer counts as off the shared monitors until the new one reports.
        if (PointerOn(FMonitors[i])) {
            FPointerMonitor = int(i);
            FOffShared = false;
        } else if (FPointerMonitor == int(i)) {
            // It left this monitor; another shared one says so when it arrives there.
            FPointerMonitor = -1;
            FOffShared = true;
        }
    }
    Q_EMIT Changed();
}

void TScreenCast::OnStreamEnded(const QString& why)
{
    // After a stop, pause or failure the state already says why the cast is over, and a late end
    // of a stream must not overwrite it.
    if (FState != TState::Waiting && FState != TState::Live)
        return;
    CloseSession();
    SetState(TState::Ended, QStringLiteral("the screen cast ended: %1").arg(why));
}

void TScreenCast::OnSessionClosed()
{
    // Only the portal that opened the session can send this (the connection is filtered on its name).
    if (FSession.isEmpty())
        return;
    const bool running = FState == TState::Waiting || FState == TState::Live || FState == TState::Starting;
    // With the path empty, CloseSession skips its Close call, which would address an object that
    // no longer exists.
    FSession.clear(); // already closed on the desktop's side
    CloseSession();
    if (running)
        SetState(TState::Ended, QStringLiteral("the desktop ended the screen cast"));
}

void TScreenCast::StartFailed(TState state, const QString& reason)
{
    CloseSession();
    // A refusal with a token returns to Idle, not Refused: the reason is kept, and the next start
    // finds the store empty and leads to the dialog. Without a token, or when the user declined,
    // the given state stands.
    if (FUsedToken && state == TState::Refused && FTokens.Save) {
        // A token the desktop would not honour is of no further use: the user is asked afresh.
        FTokens.Save(QString());
        FUsedToken = false;
        SetState(TState::Idle, reason);
        return;
    }
    SetState(state, reason);
}

void TScreenCast::Stop()
{
    // Only a cast that is starting or running can be stopped, so a failure state and its reason
    // survive the call. The stored token is not touched here or in Pause, which is what lets a
    // later start go without a dialog.
    if (FState != TState::Starting && FState != TState::Waiting && FState != TState::Live)
        return;
    CloseSession();
    SetState(TState::Stopped);
}

void TScreenCast::Pause()
{
    if (FState != TState::Starting && FState != TState::Waiting && FState != TState::Live)
        return;
    CloseSession();
    SetState(TState::Paused);
}

void TScreenCast::Resume()
{
    if (FState == TState::Paused)
        Start();
}

void TScreenCast::CloseSession()
{
    // Raised before anything is torn down, so that callbacks still under way find a different
    // number and return without touching the cleared members.
    ++FGeneration;
    if (FRequest)
        FRequest->Cancel();
    FRequest = nullptr;
    // Destroys the streams, so pointers got from Stream() or PointerMonitor() do not outlive this
    // call. The pointer index is reset with them because it refers to this list.
    FMonitors.clear();
    FPointerMonitor = -1;
    FOffShared = false;
    if (!FSession.isEmpty()) {
        FBus.disconnect(FOwner, FSession, kSession, QStringLiteral("Closed"), this, SLOT(OnSessionClosed()));
        // Goes to the portal instance that opened the session, or to the service name if that is
        // not known. The call does not wait for a reply, so closing cannot hold up the interface.
        FBus.call(QDBusMessage::createMethodCall(FOwner.isEmpty() ? kService : FOwner, FSession, kSession,
                                                 QStringLiteral("Close")),
                  QDBus::NoBlock);
        FSession.clear();
    }
}

void TScreenCast::Layout()
{
    // The largest scale among the monitors keeps every monitor's device rectangle inside its own logical
    // one scaled up, so none overlaps another.
    double scale = 1;
    // Monitors without a picture or a logical size have no say in the scale, which never drops
    // below 1. For a frame 3840 wide on a logical width of 1920 it is 2.
    for (const TMonitor& m : FMonitors)
        if (m.Stream && m.Stream->HasFrame() && !m.LogicalSize.isEmpty())
            scale = std::max(scale, double(m.Stream->FrameSize().width()) / m.LogicalSize.width());
    // At scale 2 a monitor at logical x 1920 starts at 3840. A neighbour at 0 with 1920 device
    // pixels ends at 1919, leaving a gap in the plane instead of an overlap.
    for (TMonitor& m : FMonitors)
        m.Origin = QPoint(int(std::lround(m.LogicalPos.x() * scale)), int(std::lround(m.LogicalPos.y() * scale)));
}

const TScreenCast::TMonitor* TScreenCast::PointerMonitor() const
{
    if (FPointerMonitor < 0 || FPointerMonitor >= int(FMonitors.size()))
        return nullptr;
    const TMonitor& m = FMonitors[std::size_t(FPointerMonitor)];
    // Tested again on reading because the answer can change without a pointer report: a position
    // accepted before the first picture may lie outside the frame that came. A monitor returned
    // from here has both a stream and a pointer position.
    return PointerOn(m) ? &m : nullptr;
}

const TScreenCast::TMonitor* TScreenCast::MonitorAt(QPoint p) const
{
    // A point in a gap between monitors, or on one whose picture has not come, belongs to none.
    for (const TMonitor& m : FMonitors)
        if (m.Stream && m.Stream->HasFrame() && QRect(m.Origin, m.Stream->FrameSize()).contains(p))
            return &m;
    return nullptr;
}

std::optional<QPoint> TScreenCast::Pointer() const
{
    const TMonitor* m = PointerMonitor();
    if (!m)
        return std::nullopt;
    return m->Origin + *m->Stream->Pointer();
}

bool TScreenCast::PointerOffShared() const { return FOffShared; }

bool TScreenCast::Capture(const QRect& rect, QImage& into) const
{
    const TMonitor* m = PointerMonitor();
    // The monitor under the pointer wins even if the rectangle's centre has crossed onto a
    // neighbour, so a magnifier at an edge does not jump to another picture.
    if (!m || !m->Stream->HasFrame())
        m = MonitorAt(rect.center());
    if (!m || !m->Stream->HasFrame())
        return false;
    // Streams count from their own corner: with an origin of 3840, a rectangle at plane x 3900 is
    // read from column 60.
    into = m->Stream->Copy(rect.translated(-m->Origin));
    return true;
}

std::vector<QRect> TScreenCast::MonitorRects() const
{
    std::vector<QRect> rects;
    for (const TMonitor& m : FMonitors)
        if (m.Stream && m.Stream->HasFrame())
            rects.push_back(QRect(m.Origin, m.Stream->FrameSize()));
    return rects;
}

bool TScreenCast::Shot(TDesktopShot& shot) const
{
    // The union of the rectangles fixes the size of the picture. Its corner need not be (0, 0), so
    // it is subtracted when drawing and handed on in shot.Desktop, which lets a pixel be traced
    // back to the plane.
    QRect all;
    for (const QRect& r : MonitorRects())
        all |= r;
    if (all.isEmpty())
        return false;
    shot.Image = QImage(all.size(), QImage::Format_RGB32);
    // Gaps that the layout leaves between monitors are not drawn over and stay black.
    shot.Image.fill(Qt::black);
    QPainter painter(&shot.Image);
    for (const TMonitor& m : FMonitors)
        if (m.Stream && m.Stream->HasFrame())
            painter.drawImage(m.Origin - all.topLeft(), m.Stream->Copy(QRect(QPoint(), m.Stream->FrameSize())));
    painter.end();
    shot.Desktop = all;
    shot.Result = TDesktopShot::TResult::Image;
    return true;
}

} // namespace tw
