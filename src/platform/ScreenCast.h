#pragma once
// Live sampling on a Wayland desktop: a ScreenCast portal session of every monitor, with the pointer sent
// as metadata rather than drawn, read through one PipeWire stream per monitor. The session is asked for
// through the portal request object (answers only from the portal), and the desktop's restore token is
// kept so that the next start needs no dialog.
//
// Coordinates: each monitor's pixels are device pixels, whatever its scale. The monitors are laid out in
// one plane at their logical positions times the largest scale among them, so that no two overlap; a
// capture reads one monitor (the one under the pointer) and what lies past its edge comes back black.
#include "platform/DesktopShot.h"
#include "platform/Platform.h"

#include <QDBusConnection>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDBusPendingCallWatcher;

namespace tw {

class TPortalRequest;
class TScreenStream;

class TScreenCast : public QObject {
    Q_OBJECT
public:
    enum class TState {
        Probing,     // asking the portal what it offers
        Unavailable, // no portal, or one that cannot send the pointer as metadata (Reason says which)
        Idle,        // offered, not started (no restore token yet: the user is to be asked first)
        Starting,    // the portal calls are under way; the desktop may show its dialog
        Waiting,     // shared; the first picture has not come yet
        Live,        // a monitor's picture has come
        Declined,    // the user cancelled the desktop's dialog
        Refused,     // the desktop refused or did not answer (Reason says which)
        Ended,       // the desktop ended the cast (its indicator, a monitor gone)
        Stopped,     // Stop(): the user turned it off
        Paused,      // Pause(): closed until Resume(), which needs no dialog
    };

    // Portal answers with a person behind them (the monitor dialog) may take long.
    static constexpr std::chrono::milliseconds CallTimeLimit{10000};
    static constexpr std::chrono::milliseconds DialogTimeLimit{300000};

    TScreenCast(const QDBusConnection& bus, TCastTokenStore tokens, QObject* parent = nullptr);
    ~TScreenCast() override;

    TState State() const { return FState; }
    QString Reason() const { return FReason; }
    // Whether a restore token is kept: the next Start shows no dialog (unless the desktop refuses it).
    bool HasToken() const;

    // The portal's X11 handle of the window that asks, for the dialog's parent ("x11:<hex id>").
    void SetParentWindow(const QString& handle) { FParentWindow = handle; }
    // Starts the session; from Idle, Declined, Refused, Ended, Stopped or Paused.
    void Start();
    // Closes the session for good (Stopped) or until Resume (Paused); Live, Waiting or Starting.
    void Stop();
    void Pause();
    void Resume();

    // Where the pointer is, in the plane of all monitors; none while it is on no shared monitor or
    // before the first metadata.
    std::optional<QPoint> Pointer() const;
    // Whether the pointer was last seen on a monitor that is not shared.
    bool PointerOffShared() const;
    // Copies `rect` of the plane from the monitor under the pointer (or, with the pointer nowhere, the one
    // holding the rectangle's centre); what lies outside that monitor is black. False before any picture.
    bool Capture(const QRect& rect, QImage& into) const;
    // Every monitor's last picture at once, for a pick: device pixels, one to one with the plane.
    bool Shot(TDesktopShot& shot) const;
    // The monitors' rectangles in the plane (those whose first picture came).
    std::vector<QRect> MonitorRects() const;
    int Streams() const { return int(FMonitors.size()); }
    // Monitor `index`'s stream, once its remote is open.
    const TScreenStream* Stream(int index) const
    {
        return index >= 0 && index < Streams() ? FMonitors[std::size_t(index)].Stream.get() : nullptr;
    }

Q_SIGNALS:
    // The state changed.
    void StateChanged();
    // A new picture, or the pointer moved.
    void Changed();

private Q_SLOTS:
    // The portal that opened the session closed it (the desktop's indicator, the user's revocation).
    void OnSessionClosed();

private:
    struct TMonitor {
        std::unique_ptr<TScreenStream> Stream;
        std::uint32_t Node = 0;
        QPoint LogicalPos;
        QSize LogicalSize; // empty when the portal did not say
        QPoint Origin;     // in the plane
    };

    void Probe();
    void SetState(TState state, const QString& reason = {});
    void CreateSession();
    void SelectSources();
    void StartCast();
    void OpenStreams(const QVariant& streams);
    void OpenRemote(std::size_t index);
    void OnStreamEnded(const QString& why);
    void OnPointerMoved(TScreenStream* stream);
    // Fails the start: the session is closed; a refused restore token is dropped.
    void StartFailed(TState state, const QString& reason);
    // Closes the session and the streams, and forgets both.
    void CloseSession();
    void Layout();
    const TMonitor* PointerMonitor() const;
    static bool PointerOn(const TMonitor& m);
    const TMonitor* MonitorAt(QPoint p) const;

    QDBusConnection FBus;
    TCastTokenStore FTokens;
    TState FState = TState::Probing;
    QString FReason;
    QString FParentWindow;
    QString FOwner;   // the portal's unique name, the only sender of the session's signals
    QString FSession; // the session's object path while one is open
    bool FUsedToken = false;
    bool FPauseWanted = false; // Pause() came during a start
    QPointer<TPortalRequest> FRequest;
    std::vector<TMonitor> FMonitors;
    int FPointerMonitor = -1; // the monitor whose metadata last placed the pointer on it
    bool FOffShared = false;
    int FGeneration = 0; // a closed session's late answers are dropped
};

} // namespace tw
