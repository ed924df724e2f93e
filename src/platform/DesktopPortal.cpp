#include "platform/DesktopPortal.h"

#include "toolkit/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tw {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");

std::uint8_t Channel(double v)
{
    return std::uint8_t(std::lround(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0) * 255.0));
}

} // namespace

TDesktopPortal::TDesktopPortal(const QDBusConnection& bus, QObject* parent) : QObject(parent), FBus(bus)
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TDesktopPortal::OnTimeout);
}

TDesktopPortal::~TDesktopPortal() { Cancel(); }

void TDesktopPortal::TakeShot(std::function<void(const TDesktopShot&)> done)
{
    Cancel();
    FDone = std::move(done);
    FNote.clear();
    Send(TStep::Screenshot);
}

void TDesktopPortal::Cancel()
{
    if (FStep == TStep::Idle)
        return;
    FTimer.stop();
    DropRequest(true);
    FStep = TStep::Idle;
    FDone = nullptr;
}

void TDesktopPortal::Send(TStep step)
{
    FStep = step;
    ++FSerial;
    if (!FBus.isConnected()) {
        if (step == TStep::Screenshot)
            FallBack(QStringLiteral("There is no session bus."));
        else {
            TDesktopShot shot;
            shot.Message = QStringLiteral("Tintwise cannot pick a colour here: there is no D-Bus session "
                                          "bus, so the desktop portal (org.freedesktop.portal.Desktop) "
                                          "cannot be reached.");
            Finish(shot);
        }
        return;
    }
    // The portal answers on /org/freedesktop/portal/desktop/request/SENDER/TOKEN; listening there before
    // the call goes out means an answer cannot come before anyone listens.
    const QString token = QStringLiteral("tintwise%1").arg(FSerial);
    QString sender = FBus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    FRequestPath = kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    FHandle.clear();
    FBus.connect(QString(), FRequestPath, kRequest, QStringLiteral("Response"), this,
                 SLOT(OnResponse(uint, QVariantMap)));

    const bool shot = step == TStep::Screenshot;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kPath,
        QStringLiteral("org.freedesktop.portal.Screenshot"),
        shot ? QStringLiteral("Screenshot") : QStringLiteral("PickColor"));
    QVariantMap options{{QStringLiteral("handle_token"), token}};
    if (shot) {
        options.insert(QStringLiteral("interactive"), false);
        options.insert(QStringLiteral("modal"), false);
    }
    call << ParentWindow << options;
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(call), this);
    const quint64 serial = FSerial;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, step, serial](QDBusPendingCallWatcher* w) { OnCallFinished(w, step, serial); });
    if (shot)
        FTimer.start(ScreenshotTimeout);
}

void TDesktopPortal::OnCallFinished(QDBusPendingCallWatcher* call, TStep step, quint64 serial)
{
    call->deleteLater();
    if (serial != FSerial || step != FStep)
        return;
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        const QString what = step == TStep::Screenshot ? QStringLiteral("Screenshot") : QStringLiteral("PickColor");
        qCInfo(lcPortal) << what << "call failed:" << reply.error().name() << reply.error().message();
        DropRequest(false);
        if (step == TStep::Screenshot) {
            FTimer.stop();
            FallBack(QStringLiteral("The desktop offers no screenshot (%1).").arg(reply.error().name()));
            return;
        }
        TDesktopShot shot;
        shot.Message = QStringLiteral("Tintwise cannot pick a colour on this desktop: the desktop portal's "
                                      "Screenshot and PickColor services (org.freedesktop.portal.Screenshot "
                                      "on org.freedesktop.portal.Desktop) are missing. Install "
                                      "xdg-desktop-portal with a backend for this desktop. (%1)")
                           .arg(reply.error().name());
        Finish(shot);
        return;
    }
    FHandle = reply.value().path();
    qCInfo(lcPortal) << "request" << FHandle;
    // Older portals chose the path themselves: listen there too.
    if (FHandle != FRequestPath)
        FBus.connect(QString(), FHandle, kRequest, QStringLiteral("Response"), this,
                     SLOT(OnResponse(uint, QVariantMap)));
}

void TDesktopPortal::OnResponse(uint response, const QVariantMap& results)
{
    if (FStep == TStep::Idle)
        return;
    const TStep step = FStep;
    FTimer.stop();
    qCInfo(lcPortal) << (step == TStep::Screenshot ? "Screenshot" : "PickColor") << "response" << response
                     << results.keys();
    DropRequest(false);
    if (step == TStep::Screenshot) {
        if (response != 0) {
            FallBack(QStringLiteral("The desktop refused the screenshot; allowing screenshots for Tintwise "
                                    "in the desktop's settings gives the full pick mode."));
            return;
        }
        QString why;
        TDesktopShot shot;
        shot.Image = TakeFile(results.value(QStringLiteral("uri")).toString(), why);
        if (shot.Image.isNull()) {
            qCInfo(lcPortal) << "screenshot not usable:" << why;
            FallBack(why);
            return;
        }
        shot.Result = TDesktopShot::TResult::Image;
        shot.Desktop = Desktop.isEmpty() ? shot.Image.rect() : Desktop;
        Finish(shot);
        return;
    }
    TDesktopShot shot;
    shot.Message = FNote;
    if (response == 1) {
        shot.Result = TDesktopShot::TResult::Cancelled;
    } else if (response != 0 || !results.contains(QStringLiteral("color"))) {
        shot.Message = QStringLiteral("The desktop could not pick a colour.");
    } else {
        double r = 0, g = 0, b = 0;
        const QVariant v = results.value(QStringLiteral("color"));
        if (v.canConvert<QDBusArgument>()) {
            const QDBusArgument arg = v.value<QDBusArgument>();
            arg.beginStructure();
            arg >> r >> g >> b;
            arg.endStructure();
        }
        shot.Result = TDesktopShot::TResult::Color;
        shot.Color = RGB(Channel(r), Channel(g), Channel(b));
    }
    Finish(shot);
}

void TDesktopPortal::OnTimeout()
{
    if (FStep != TStep::Screenshot)
        return;
    qCInfo(lcPortal) << "Screenshot brought no answer in" << ScreenshotTimeout.count() << "ms";
    DropRequest(true);
    FallBack(QStringLiteral("The desktop did not answer the request for a screenshot; allowing screenshots "
                            "for Tintwise in the desktop's settings gives the full pick mode."));
}

void TDesktopPortal::FallBack(const QString& note)
{
    FNote = note;
    Send(TStep::PickColor);
}

void TDesktopPortal::Finish(const TDesktopShot& shot)
{
    FTimer.stop();
    DropRequest(false);
    FStep = TStep::Idle;
    // The callback may start another request at once.
    if (auto done = std::exchange(FDone, nullptr))
        done(shot);
}

void TDesktopPortal::DropRequest(bool close)
{
    for (const QString& path : {FRequestPath, FHandle})
        if (!path.isEmpty())
            FBus.disconnect(QString(), path, kRequest, QStringLiteral("Response"), this,
                            SLOT(OnResponse(uint, QVariantMap)));
    const QString handle = FHandle.isEmpty() ? FRequestPath : FHandle;
    if (close && !handle.isEmpty() && FBus.isConnected())
        FBus.asyncCall(QDBusMessage::createMethodCall(kService, handle, kRequest, QStringLiteral("Close")));
    FRequestPath.clear();
    FHandle.clear();
}

QImage TDesktopPortal::TakeFile(const QString& uri, QString& why)
{
    const QUrl url(uri);
    if (!url.isLocalFile()) {
        why = QStringLiteral("The screenshot is not a local file (%1).").arg(uri);
        return {};
    }
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink()) {
        why = QStringLiteral("The screenshot file %1 cannot be read.").arg(path);
        return {};
    }
    QImageReader reader(path);
    QImage image = reader.read();
    // It was written for this request alone, and it is a picture of the user's whole screen.
    if (!QFile::remove(path))
        qCInfo(lcPortal) << "could not delete" << path;
    if (image.isNull()) {
        why = QStringLiteral("The screenshot %1 cannot be read: %2").arg(path, reader.errorString());
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace tw
