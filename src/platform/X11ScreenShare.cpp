// The X11 platform under a Wayland session: X sees only its own windows there, so live sampling comes
// from the desktop's screen cast, once the user agrees. The main window stays an X window (its
// always-on-top works there); only the pixels and the pointer come from the cast.
#include "platform/X11Platform.h"

#include "platform/ScreenCast.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace tw {

void TX11Platform::OfferScreenShare(TCastTokenStore tokens)
{
    if (XLive() || FCast)
        return;
    // Owned by the application object: it lives on the session bus, which goes with the application.
    FCast = new TScreenCast(QDBusConnection::sessionBus(), std::move(tokens), QCoreApplication::instance());
    QObject::connect(FCast, &TScreenCast::Changed, FCast, [this] {
        // Once: the reader is told of the first change, and asks again when it rests.
        if (FMotion && CastLive())
            QTimer::singleShot(0, QCoreApplication::instance(), std::exchange(FMotion, nullptr));
    });
    QObject::connect(FCast, &TScreenCast::StateChanged, FCast, [this] {
        if (FCastChanged)
            FCastChanged();
    });
}

bool TX11Platform::CastLive() const { return FCast && FCast->State() == TScreenCast::TState::Live; }

TScreenShare TX11Platform::ScreenShare()
{
    if (!FCast)
        return TScreenShare::None;
    using S = TScreenCast::TState;
    switch (FCast->State()) {
    case S::Probing: return TScreenShare::Probing;
    case S::Unavailable: return TScreenShare::None;
    case S::Idle: return TScreenShare::Unasked;
    case S::Starting: return TScreenShare::Starting;
    case S::Waiting: return TScreenShare::Waiting;
    case S::Live: return FCast->PointerOffShared() ? TScreenShare::OffShared : TScreenShare::Live;
    case S::Declined: return TScreenShare::Declined;
    case S::Refused: return TScreenShare::Refused;
    case S::Ended: return TScreenShare::Ended;
    case S::Stopped: return TScreenShare::Stopped;
    case S::Paused: return TScreenShare::Paused;
    }
    return TScreenShare::None;
}

QString TX11Platform::ScreenShareReason() { return FCast ? FCast->Reason() : QString(); }

void TX11Platform::StartScreenShare(QWidget& window)
{
    if (!FCast)
        return;
    FCast->SetParentWindow(QStringLiteral("x11:%1").arg(window.window()->winId(), 0, 16));
    FCast->Start();
}

void TX11Platform::StopScreenShare(bool pause)
{
    if (!FCast)
        return;
    if (pause)
        FCast->Pause();
    else
        FCast->Stop();
}

void TX11Platform::WatchScreenShare(std::function<void()> changed) { FCastChanged = std::move(changed); }

QPoint TX11Platform::CastPointer()
{
    if (const auto at = FCast->Pointer())
        FCastPointer = *at;
    return FCastPointer;
}

bool TX11Platform::CaptureCast(const QRect& rect, QImage& into) { return FCast->Capture(rect, into); }

bool TX11Platform::CastShot(const std::function<void(const TDesktopShot&)>& done)
{
    // The streams' last pictures are the screen as it is now, in device pixels: no Screenshot request.
    TDesktopShot shot;
    if (!CastLive() || !FCast->Shot(shot))
        return false;
    done(shot);
    return true;
}

} // namespace tw
