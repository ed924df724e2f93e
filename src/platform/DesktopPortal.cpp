#include "platform/DesktopPortal.h"

#include "toolkit/Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMetaType>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <utility>

// One shortcut of GlobalShortcuts, (sa{sv}): its id and its properties.
struct TPortalShortcutEntry {
    QString Id;
    QVariantMap Properties;
};
Q_DECLARE_METATYPE(TPortalShortcutEntry)

QDBusArgument& operator<<(QDBusArgument& arg, const TPortalShortcutEntry& entry)
{
    arg.beginStructure();
    arg << entry.Id << entry.Properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, TPortalShortcutEntry& entry)
{
    arg.beginStructure();
    arg >> entry.Id >> entry.Properties;
    arg.endStructure();
    return arg;
}

namespace tw {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kShortcutId = QStringLiteral("pick");

// The portal names each request and session it answers with after our bus name and a token of ours.
QString ObjectPath(const QDBusConnection& bus, const QString& kind, const QString& token)
{
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QLatin1Char('/') + kind + QLatin1Char('/') + sender + QLatin1Char('/') + token;
}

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
    FRequestPath = ObjectPath(FBus, QStringLiteral("request"), token);
    FHandle.clear();
    FBus.connect(QString(), FRequestPath, kRequest, QStringLiteral("Response"), this,
                 SLOT(OnResponse(uint, QVariantMap)));

    const bool shot = step == TStep::Screenshot;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.portal.Screenshot"),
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
        const QString what =
            step == TStep::Screenshot ? QStringLiteral("Screenshot") : QStringLiteral("PickColor");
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

TPortalShortcut::TPortalShortcut(const QDBusConnection& bus, QObject* parent) : QObject(parent), FBus(bus)
{
    qDBusRegisterMetaType<TPortalShortcutEntry>();
    qDBusRegisterMetaType<QList<TPortalShortcutEntry>>();
}

TPortalShortcut::~TPortalShortcut() { Unbind(); }

QString TPortalShortcut::Trigger(const QKeySequence& key)
{
    if (key.count() != 1)
        return {};
    const QKeyCombination combination = key[0];
    const int k = int(combination.key());
    QString name;
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        name = QChar(char16_t('a' + (k - Qt::Key_A)));
    else if (k >= Qt::Key_0 && k <= Qt::Key_9)
        name = QChar(char16_t(k));
    else if (k >= Qt::Key_F1 && k <= Qt::Key_F35)
        name = QStringLiteral("F%1").arg(k - Qt::Key_F1 + 1);
    else
        switch (k) {
        case Qt::Key_Print: name = QStringLiteral("Print"); break;
        case Qt::Key_Pause: name = QStringLiteral("Pause"); break;
        case Qt::Key_Insert: name = QStringLiteral("Insert"); break;
        case Qt::Key_Delete: name = QStringLiteral("Delete"); break;
        case Qt::Key_Home: name = QStringLiteral("Home"); break;
        case Qt::Key_End: name = QStringLiteral("End"); break;
        case Qt::Key_Escape: name = QStringLiteral("Escape"); break;
        case Qt::Key_Space: name = QStringLiteral("space"); break;
        default: return {};
        }
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    QStringList parts;
    if (mods & Qt::ControlModifier)
        parts << QStringLiteral("CTRL");
    if (mods & Qt::AltModifier)
        parts << QStringLiteral("ALT");
    if (mods & Qt::ShiftModifier)
        parts << QStringLiteral("SHIFT");
    if (mods & Qt::MetaModifier)
        parts << QStringLiteral("LOGO");
    parts << name;
    return parts.join(QLatin1Char('+'));
}

QString TPortalShortcut::Token() { return QStringLiteral("tintwise_shortcut%1").arg(FSerial); }

void TPortalShortcut::Bind(const QKeySequence& key, std::function<void()> pressed,
                           std::function<void(const QString&)> refused)
{
    Unbind();
    FKey = key;
    FPressed = std::move(pressed);
    FRefused = std::move(refused);
    const QString name = key.toString(QKeySequence::NativeText);
    if (Trigger(key).isEmpty()) {
        Refuse(QStringLiteral("The desktop's global shortcuts have no name for %1; choose a letter, digit or "
                              "function key with modifiers in the PickShortcut section of Tintwise.ini.")
                   .arg(name));
        return;
    }
    if (!FBus.isConnected()) {
        Refuse(QStringLiteral("There is no D-Bus session bus, so the desktop cannot be asked for %1 as a "
                              "global pick shortcut.")
                   .arg(name));
        return;
    }
    // A portal without the interface has no version property: that answers before any session is made.
    FStep = TStep::Version;
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kShortcuts << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(get), this);
    const quint64 serial = FSerial;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, serial](QDBusPendingCallWatcher* w) { OnVersion(w, serial); });
}

void TPortalShortcut::OnVersion(QDBusPendingCallWatcher* call, quint64 serial)
{
    call->deleteLater();
    if (serial != FSerial || FStep != TStep::Version)
        return;
    const QDBusPendingReply<QDBusVariant> reply = *call;
    const uint version = reply.isError() ? 0 : reply.value().variant().toUInt();
    qCInfo(lcPortal) << "GlobalShortcuts version" << version
                     << (reply.isError() ? reply.error().name() : QString());
    if (version == 0) {
        Refuse(QStringLiteral("The desktop offers no global shortcuts (no %1 on its portal: %2), so %3 "
                              "cannot start a pick from anywhere.")
                   .arg(kShortcuts, reply.isError() ? reply.error().name() : QStringLiteral("version 0"),
                        FKey.toString(QKeySequence::NativeText)));
        return;
    }
    const QString token = Token();
    QDBusMessage create =
        QDBusMessage::createMethodCall(kService, kPath, kShortcuts, QStringLiteral("CreateSession"));
    create << QVariantMap{{QStringLiteral("handle_token"), token},
                          {QStringLiteral("session_handle_token"), token}};
    Call(TStep::CreateSession, create, token);
}

void TPortalShortcut::Call(TStep step, QDBusMessage call, const QString& token)
{
    FStep = step;
    // Listening before the call goes out: the answer cannot come before anyone listens.
    FRequestPath = ObjectPath(FBus, QStringLiteral("request"), token);
    FHandle.clear();
    FBus.connect(QString(), FRequestPath, kRequest, QStringLiteral("Response"), this,
                 SLOT(OnResponse(uint, QVariantMap)));
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(call), this);
    const quint64 serial = FSerial;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, step, serial](QDBusPendingCallWatcher* w) { OnCallFinished(w, step, serial); });
}

void TPortalShortcut::OnCallFinished(QDBusPendingCallWatcher* call, TStep step, quint64 serial)
{
    call->deleteLater();
    if (serial != FSerial || step != FStep)
        return;
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        qCInfo(lcPortal) << "GlobalShortcuts call failed:" << reply.error().name() << reply.error().message();
        DropRequest();
        Refuse(QStringLiteral("The desktop offers no global shortcuts (%1), so %2 cannot start a pick from "
                              "anywhere.")
                   .arg(reply.error().name(), FKey.toString(QKeySequence::NativeText)));
        return;
    }
    FHandle = reply.value().path();
    if (FHandle != FRequestPath)
        FBus.connect(QString(), FHandle, kRequest, QStringLiteral("Response"), this,
                     SLOT(OnResponse(uint, QVariantMap)));
}

void TPortalShortcut::OnResponse(uint response, const QVariantMap& results)
{
    if (FStep != TStep::CreateSession && FStep != TStep::BindShortcuts)
        return;
    const TStep step = FStep;
    qCInfo(lcPortal) << (step == TStep::CreateSession ? "CreateSession" : "BindShortcuts") << "response"
                     << response << results;
    DropRequest();
    const QString name = FKey.toString(QKeySequence::NativeText);
    if (step == TStep::CreateSession) {
        // An object path by the interface's text; some portals send a string.
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        if (response == 0)
            FSession = handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                           ? handle.value<QDBusObjectPath>().path()
                           : handle.toString();
        if (FSession.isEmpty()) {
            Refuse(QStringLiteral("The desktop opened no global shortcuts session, so %1 cannot start a pick "
                                  "from anywhere.")
                       .arg(name));
            return;
        }
        FBus.connect(kService, kPath, kShortcuts, QStringLiteral("Activated"), this,
                     SLOT(OnActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        const QString token = Token() + QStringLiteral("_bind");
        const QList<TPortalShortcutEntry> shortcuts{
            {kShortcutId,
             {{QStringLiteral("description"), QStringLiteral("Pick a colour with Tintwise")},
              {QStringLiteral("preferred_trigger"), Trigger(FKey)}}}};
        QDBusMessage bind =
            QDBusMessage::createMethodCall(kService, kPath, kShortcuts, QStringLiteral("BindShortcuts"));
        bind << QVariant::fromValue(QDBusObjectPath(FSession)) << QVariant::fromValue(shortcuts)
             << ParentWindow << QVariantMap{{QStringLiteral("handle_token"), token}};
        Call(TStep::BindShortcuts, bind, token);
        return;
    }
    if (response != 0) {
        Refuse((response == 1 ? QStringLiteral("The desktop did not bind %1 as a global pick shortcut: the "
                                               "request was cancelled. Choose another key in the "
                                               "PickShortcut section of Tintwise.ini, or allow this one.")
                              : QStringLiteral("The desktop refused %1 as a global pick shortcut; another "
                                               "program may hold it. Choose another key in the PickShortcut "
                                               "section of Tintwise.ini."))
                   .arg(name));
        return;
    }
    const auto bound = qdbus_cast<QList<TPortalShortcutEntry>>(results.value(QStringLiteral("shortcuts")));
    const auto ours = std::find_if(bound.begin(), bound.end(),
                                   [](const TPortalShortcutEntry& e) { return e.Id == kShortcutId; });
    if (ours == bound.end()) {
        Refuse(QStringLiteral("The desktop did not bind %1 as a global pick shortcut; another program may "
                              "hold it. Choose another key in the PickShortcut section of Tintwise.ini.")
                   .arg(name));
        return;
    }
    qCInfo(lcPortal) << "pick shortcut bound as"
                     << ours->Properties.value(QStringLiteral("trigger_description")).toString();
    FStep = TStep::Bound;
}

void TPortalShortcut::OnActivated(const QDBusObjectPath& session, const QString& id, qulonglong timestamp,
                                  const QVariantMap& options)
{
    (void)options;
    if (FStep != TStep::Bound || session.path() != FSession || id != kShortcutId)
        return;
    qCInfo(lcPortal) << "pick shortcut activated at" << timestamp;
    if (FPressed)
        FPressed();
}

void TPortalShortcut::Refuse(const QString& why)
{
    qCInfo(lcPortal).noquote() << "global shortcut refused:" << why;
    auto refused = std::exchange(FRefused, nullptr);
    Unbind();
    if (!refused)
        return;
    const quint64 serial = FSerial;
    QTimer::singleShot(0, this, [this, serial, refused = std::move(refused), why] {
        // Not for a key that was replaced in the meantime.
        if (serial == FSerial)
            refused(why);
    });
}

void TPortalShortcut::DropRequest()
{
    for (const QString& path : {FRequestPath, FHandle})
        if (!path.isEmpty())
            FBus.disconnect(QString(), path, kRequest, QStringLiteral("Response"), this,
                            SLOT(OnResponse(uint, QVariantMap)));
    FRequestPath.clear();
    FHandle.clear();
}

void TPortalShortcut::Unbind()
{
    ++FSerial;
    const QString request = FHandle.isEmpty() ? FRequestPath : FHandle;
    DropRequest();
    if (FBus.isConnected()) {
        if (!request.isEmpty())
            FBus.asyncCall(
                QDBusMessage::createMethodCall(kService, request, kRequest, QStringLiteral("Close")));
        if (!FSession.isEmpty()) {
            FBus.disconnect(kService, kPath, kShortcuts, QStringLiteral("Activated"), this,
                            SLOT(OnActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
            FBus.asyncCall(QDBusMessage::createMethodCall(kService, FSession,
                                                          QStringLiteral("org.freedesktop.portal.Session"),
                                                          QStringLiteral("Close")));
        }
    }
    FSession.clear();
    FStep = TStep::Idle;
    FPressed = nullptr;
    FRefused = nullptr;
}

} // namespace tw
