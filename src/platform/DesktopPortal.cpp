/*
 * Talks to the XDG desktop portal over D-Bus, for a picture of the desktop or a colour and for a
 * global shortcut. TDesktopPortal asks for a screenshot first and, when that fails, for the
 * desktop's own colour picker; Finish hands the outcome to the caller's callback. TPortalShortcut
 * goes through version check, session and binding in that order, and Refuse ends the attempt from
 * any of these steps. Both classes work asynchronously: FStep holds the current step and FRequest
 * the request in flight. The shortcut also counts attempts in FSerial, so late replies to an
 * earlier one are ignored.
 */
#include "platform/DesktopPortal.h"

#include "toolkit/ColorMath.h"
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
    // The structure must be opened and closed around exactly these two fields, string first, or
    // the wire signature is no longer (sa{sv}).
    arg.beginStructure();
    arg << entry.Id << entry.Properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, TPortalShortcutEntry& entry)
{
    // Reads the fields in the order the writer above puts them.
    arg.beginStructure();
    arg >> entry.Id >> entry.Properties;
    arg.endStructure();
    return arg;
}

namespace tw {

using namespace portal;

namespace {

const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kShortcutId = QStringLiteral("pick");

// A portal that answers a channel it cannot state gets 0 for it rather than a failed pick.
std::uint8_t Channel(double v) { return ChannelFromUnit(v).value_or(0); }

} // namespace

TDesktopPortal::TDesktopPortal(const QDBusConnection& bus, QObject* parent) : QObject(parent), FBus(bus) {}

TDesktopPortal::~TDesktopPortal() { Cancel(); }

void TDesktopPortal::TakeShot(std::function<void(const TDesktopShot&)> done)
{
    // An earlier shot still under way is dropped and its callback cleared, so the new callback
    // must be stored after this.
    Cancel();
    FDone = std::move(done);
    // A note left from an earlier fallback would otherwise be shown with this shot's result.
    FNote.clear();
    Send(TStep::Screenshot);
}

void TDesktopPortal::Cancel()
{
    if (FRequest)
        FRequest->Cancel();
    FRequest = nullptr;
    FStep = TStep::Idle;
    FDone = nullptr;
}

// Serves both steps: the method name, the options, the timeout and the handler all follow from
// step. Only the screenshot carries options.
void TDesktopPortal::Send(TStep step)
{
    FStep = step;
    const bool shot = step == TStep::Screenshot;
    QVariantMap options;
    if (shot) {
        // Asks the portal to take the picture without first showing its own dialog for choosing
        // what to capture.
        options.insert(QStringLiteral("interactive"), false);
        options.insert(QStringLiteral("modal"), false);
    }
    FRequest = new TPortalRequest(FBus, QStringLiteral("org.freedesktop.portal.Screenshot"),
                                  shot ? QStringLiteral("Screenshot") : QStringLiteral("PickColor"),
                                  {ParentWindow}, options, shot ? ScreenshotTimeout : PickTimeout, this);
    FRequest->Start([this, shot](const TPortalRequest::TOutcome& outcome) {
        // Cleared before the handler runs, because OnScreenshot may fall back and store a new
        // request here; clearing afterwards would lose that one.
        FRequest = nullptr;
        if (shot)
            OnScreenshot(outcome);
        else
            OnPickColor(outcome);
    });
}

// Anything short of a readable image goes to FallBack with a sentence saying why, so a failed
// screenshot does not end the pick. Finish is called from here only on success.
void TDesktopPortal::OnScreenshot(const TPortalRequest::TOutcome& outcome)
{
    using TEnd = TPortalRequest::TEnd;
    switch (outcome.End) {
    case TEnd::Answered: break;
    case TEnd::Failed:
        FallBack(FBus.isConnected()
                     ? QStringLiteral("The desktop offers no screenshot (%1).").arg(outcome.Error)
                     : QStringLiteral("There is no session bus."));
        return;
    case TEnd::TimedOut:
        FallBack(
            QStringLiteral("The desktop did not answer the request for a screenshot; allowing "
                           "screenshots for Tintwise in the desktop's settings gives the full pick mode."));
        return;
    case TEnd::OwnerGone:
    case TEnd::Cancelled:
        FallBack(QStringLiteral("The desktop portal went away while taking the screenshot."));
        return;
    }
    // Portals answer 0 for success, 1 when the user cancelled and 2 for any other end. The last
    // two are treated alike here and lead to the colour picker.
    if (outcome.Response != 0) {
        FallBack(QStringLiteral("The desktop refused the screenshot; allowing screenshots for Tintwise "
                                "in the desktop's settings gives the full pick mode."));
        return;
    }
    QString why;
    TDesktopShot shot;
    shot.Image = TakeFile(outcome.Results.value(QStringLiteral("uri")).toString(), why);
    if (shot.Image.isNull()) {
        qCInfo(lcPortal) << "screenshot not usable:" << why;
        FallBack(why);
        return;
    }
    shot.Result = TDesktopShot::TResult::Image;
    // Without a known desktop rectangle the image's own is taken, which means one pixel per
    // desktop unit. With a desktop of 1920 x 1200 and an image of 2400 x 1500, the two together
    // give a scale of 1.25.
    shot.Desktop = Desktop.isEmpty() ? shot.Image.rect() : Desktop;
    Finish(shot);
}

// The last step: there is nothing further to fall back on, so every path ends in Finish.
void TDesktopPortal::OnPickColor(const TPortalRequest::TOutcome& outcome)
{
    using TEnd = TPortalRequest::TEnd;
    TDesktopShot shot;
    // A picked or cancelled colour keeps this note, which tells why there was no screenshot; the
    // failures below replace it with their own message.
    shot.Message = FNote;
    switch (outcome.End) {
    case TEnd::Answered: break;
    case TEnd::Failed:
        shot.Message =
            FBus.isConnected()
                ? QStringLiteral("Tintwise cannot pick a colour on this desktop: the desktop portal's "
                                 "Screenshot and PickColor services (org.freedesktop.portal.Screenshot "
                                 "on org.freedesktop.portal.Desktop) are missing. Install "
                                 "xdg-desktop-portal with a backend for this desktop. (%1)")
                      .arg(outcome.Error)
                : QStringLiteral("Tintwise cannot pick a colour here: there is no D-Bus session bus, so the "
                                 "desktop portal (org.freedesktop.portal.Desktop) cannot be reached.");
        Finish(shot);
        return;
    case TEnd::TimedOut:
        shot.Message = QStringLiteral("The desktop's colour picker brought no colour in %1 minutes.")
                           .arg(std::chrono::duration_cast<std::chrono::minutes>(PickTimeout).count());
        Finish(shot);
        return;
    case TEnd::OwnerGone:
    case TEnd::Cancelled:
        shot.Message = QStringLiteral("The desktop portal went away while picking a colour.");
        Finish(shot);
        return;
    }
    // The user closing the picker is a result of its own and not an error.
    if (outcome.Response == 1) {
        shot.Result = TDesktopShot::TResult::Cancelled;
    } else if (outcome.Response != 0 || !outcome.Results.contains(QStringLiteral("color"))) {
        shot.Message = QStringLiteral("The desktop could not pick a colour.");
    } else {
        double r = 0, g = 0, b = 0;
        const QVariant v = outcome.Results.value(QStringLiteral("color"));
        // The portal sends the colour as a structure of three doubles, which Qt leaves undecoded
        // in a QDBusArgument. It has to be opened and read in the order red, green, blue.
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

void TDesktopPortal::FallBack(const QString& note)
{
    // Kept in a member because the colour answer arrives later, in OnPickColor.
    FNote = note;
    Send(TStep::PickColor);
}

void TDesktopPortal::Finish(const TDesktopShot& shot)
{
    FStep = TStep::Idle;
    // The callback may start another request at once.
    if (auto done = std::exchange(FDone, nullptr))
        done(shot);
}

// Returns a null image and fills why on failure. The file is deleted as soon as reading has been
// tried, whether or not that worked, but a path that fails the checks before it is left alone.
QImage TDesktopPortal::TakeFile(const QString& uri, QString& why)
{
    const QUrl url(uri);
    if (!url.isLocalFile()) {
        why = QStringLiteral("The screenshot is not a local file (%1).").arg(uri);
        return {};
    }
    const QString path = url.toLocalFile();
    const QFileInfo info(path);
    // isFile() follows links, so a link to a regular file would pass it; the second test turns
    // links away before anything is read or deleted.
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
    // Gives the rest of the program one pixel layout, 32 bits without alpha, whatever the portal
    // wrote.
    return image.convertToFormat(QImage::Format_RGB32);
}

TPortalShortcut::TPortalShortcut(const QDBusConnection& bus, QObject* parent) : QObject(parent), FBus(bus)
{
    // Qt must know both the entry and the list of entries before BindShortcuts can send them
    // inside a QVariant.
    qDBusRegisterMetaType<TPortalShortcutEntry>();
    qDBusRegisterMetaType<QList<TPortalShortcutEntry>>();
}

TPortalShortcut::~TPortalShortcut() { Unbind(); }

// Writes a key in the form the portal expects: modifiers in capitals, then the key's name, joined
// by plus signs. Ctrl+Shift+F5 becomes CTRL+SHIFT+F5 and Ctrl+C becomes CTRL+c. The result is
// empty for a key without a name here, and Bind takes that as a refusal.
QString TPortalShortcut::Trigger(const QKeySequence& key)
{
    // A sequence of several strokes, or an empty one, cannot be a single trigger.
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

// Starts the chain and returns before the desktop has answered. A refusal comes later through
// refused, at most once; success has no callback and shows only in the log and in presses
// arriving.
void TPortalShortcut::Bind(const QKeySequence& key, std::function<void()> pressed,
                           std::function<void(const QString&)> refused)
{
    // Must come before the new key and callbacks are stored, since Unbind clears both callbacks.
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
    // Unbind cancels FRequest but not this watcher, so the reply carries the number of the attempt
    // it belongs to.
    const quint64 serial = FSerial;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, serial](QDBusPendingCallWatcher* w) { OnVersion(w, serial); });
}

void TPortalShortcut::OnVersion(QDBusPendingCallWatcher* call, quint64 serial)
{
    call->deleteLater();
    // Bind or Unbind has been called since, and this answer must not move the newer attempt along.
    if (serial != FSerial || FStep != TStep::Version)
        return;
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // An error reply counts as version 0, so a missing interface and a useless version take the
    // same way out.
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
    FStep = TStep::CreateSession;
    FRequest =
        new TPortalRequest(FBus, kShortcuts, QStringLiteral("CreateSession"), {}, {}, SessionTimeout, this);
    // Added before Start, while the options can still go out with the call; CreateSession needs a
    // token to name the session by.
    FRequest->AddSessionToken();
    FRequest->Start([this](const TPortalRequest::TOutcome& outcome) {
        FRequest = nullptr;
        OnSession(outcome);
    });
}

void TPortalShortcut::OnSession(const TPortalRequest::TOutcome& outcome)
{
    const QString name = FKey.toString(QKeySequence::NativeText);
    if (outcome.End == TPortalRequest::TEnd::Failed) {
        Refuse(QStringLiteral("The desktop offers no global shortcuts (%1), so %2 cannot start a pick from "
                              "anywhere.")
                   .arg(outcome.Error, name));
        return;
    }
    // An object path by the interface's text; some portals send a string.
    const QVariant handle = outcome.Results.value(QStringLiteral("session_handle"));
    // FSession is filled only on a successful answer. A timeout, a lost portal and a refusal all
    // leave it empty and meet in the test below.
    if (outcome.End == TPortalRequest::TEnd::Answered && outcome.Response == 0)
        FSession = handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
                       ? handle.value<QDBusObjectPath>().path()
                       : handle.toString();
    if (FSession.isEmpty()) {
        Refuse(QStringLiteral("The desktop opened no global shortcuts session, so %1 cannot start a pick "
                              "from anywhere.")
                   .arg(name));
        return;
    }
    // Set before Listen, which does nothing without an owner. Listening starts before the binding
    // is asked for, so a portal that goes away in between is noticed; activations are ignored
    // until FStep is Bound.
    FOwner = outcome.Owner;
    Listen(true);
    const QList<TPortalShortcutEntry> shortcuts{
        {kShortcutId,
         {{QStringLiteral("description"), QStringLiteral("Pick a colour with Tintwise")},
          {QStringLiteral("preferred_trigger"), Trigger(FKey)}}}};
    FStep = TStep::BindShortcuts;
    FRequest = new TPortalRequest(
        FBus, kShortcuts, QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(FSession)), QVariant::fromValue(shortcuts), ParentWindow}, {},
        BindTimeout, this);
    FRequest->Start([this](const TPortalRequest::TOutcome& outcome) {
        FRequest = nullptr;
        OnBound(outcome);
    });
}

void TPortalShortcut::OnBound(const TPortalRequest::TOutcome& outcome)
{
    using TEnd = TPortalRequest::TEnd;
    const QString name = FKey.toString(QKeySequence::NativeText);
    switch (outcome.End) {
    case TEnd::Answered: break;
    case TEnd::Failed:
        Refuse(QStringLiteral("The desktop offers no global shortcuts (%1), so %2 cannot start a pick from "
                              "anywhere.")
                   .arg(outcome.Error, name));
        return;
    case TEnd::TimedOut:
    case TEnd::OwnerGone:
    case TEnd::Cancelled:
        Refuse(QStringLiteral("The desktop did not bind %1 as a global pick shortcut (%2).")
                   .arg(name, outcome.Reason));
        return;
    }
    // A cancelled request (1) gets advice to allow the key; any other code suggests that another
    // program holds it.
    if (outcome.Response != 0) {
        Refuse((outcome.Response == 1
                    ? QStringLiteral("The desktop did not bind %1 as a global pick shortcut: the "
                                     "request was cancelled. Choose another key in the "
                                     "PickShortcut section of Tintwise.ini, or allow this one.")
                    : QStringLiteral("The desktop refused %1 as a global pick shortcut; another "
                                     "program may hold it. Choose another key in the PickShortcut "
                                     "section of Tintwise.ini."))
                   .arg(name));
        return;
    }
    // The list arrives as undecoded D-Bus data. If it is absent the cast gives an empty list,
    // which ends as a refusal below.
    const auto bound =
        qdbus_cast<QList<TPortalShortcutEntry>>(outcome.Results.value(QStringLiteral("shortcuts")));
    const auto ours = std::find_if(bound.begin(), bound.end(),
                                   [](const TPortalShortcutEntry& e) { return e.Id == kShortcutId; });
    // A response of 0 says only that the request went through; the shortcut counts as bound when
    // its id is in the returned list.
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

void TPortalShortcut::Listen(bool on)
{
    // No owner means no session was made, so there is nothing to connect or disconnect.
    if (FOwner.isEmpty())
        return;
    if (on) {
        FBus.connect(FOwner, kPath, kShortcuts, QStringLiteral("Activated"), this,
                     SLOT(OnSignal(QDBusMessage)));
        FBus.connect(kBus, kBusPath, kBus, QStringLiteral("NameOwnerChanged"), {kService}, QString(), this,
                     SLOT(OnOwnerChanged(QString, QString, QString)));
        return;
    }
    // Qt finds a connection by its arguments, so these must match the ones used to connect,
    // including FOwner, which Unbind therefore clears only afterwards.
    FBus.disconnect(FOwner, kPath, kShortcuts, QStringLiteral("Activated"), this,
                    SLOT(OnSignal(QDBusMessage)));
    FBus.disconnect(kBus, kBusPath, kBus, QStringLiteral("NameOwnerChanged"), {kService}, QString(), this,
                    SLOT(OnOwnerChanged(QString, QString, QString)));
}

void TPortalShortcut::OnSignal(const QDBusMessage& message)
{
    // Any program can send a signal that looks like the portal's: only the one that made the session counts.
    if (FStep != TStep::Bound || message.service() != FOwner ||
        message.signature() != QStringLiteral("osta{sv}"))
        return;
    // By the signature just checked these are the session, the shortcut's id, a timestamp and
    // options. Session and id must both match before the press counts.
    const QVariantList args = message.arguments();
    if (args.value(0).value<QDBusObjectPath>().path() != FSession || args.value(1).toString() != kShortcutId)
        return;
    qCInfo(lcPortal) << "pick shortcut activated at" << args.value(2).toULongLong();
    if (FPressed)
        FPressed();
}

// The bus reports an empty newOwner when the portal exits and another unique name when it is
// replaced. Both differ from FOwner, so both end the binding.
void TPortalShortcut::OnOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner)
{
    (void)oldOwner;
    // The session lived in the portal that made it; a new owner of the name never heard of it.
    if (name != kService || FOwner.isEmpty() || newOwner == FOwner)
        return;
    Refuse(QStringLiteral("The desktop portal that held %1 as a global pick shortcut has gone, so it no "
                          "longer starts a pick from anywhere.")
               .arg(FKey.toString(QKeySequence::NativeText)));
}

void TPortalShortcut::Refuse(const QString& why)
{
    qCInfo(lcPortal).noquote() << "global shortcut refused:" << why;
    // Taken out first because Unbind clears FRefused.
    auto refused = std::exchange(FRefused, nullptr);
    Unbind();
    if (!refused)
        return;
    // Read after Unbind has raised it, so it stays valid until the next Bind or Unbind.
    const quint64 serial = FSerial;
    // Delivered from the event loop, so the callback does not run inside Bind and may itself call
    // Bind again. With this object as context, Qt drops the call if the object is destroyed first.
    QTimer::singleShot(0, this, [this, serial, refused = std::move(refused), why] {
        // Not for a key that was replaced in the meantime.
        if (serial == FSerial)
            refused(why);
    });
}

// Returns to idle from any step and may be called when nothing is bound. Listen and the Close call
// need FOwner and FSession, so these are cleared after them.
void TPortalShortcut::Unbind()
{
    // Makes a version reply still on its way and a refusal still queued out of date.
    ++FSerial;
    if (FRequest)
        FRequest->Cancel();
    FRequest = nullptr;
    Listen(false);
    // To the portal that made the session, not to whoever holds the name now.
    if (FBus.isConnected() && !FSession.isEmpty() && !FOwner.isEmpty())
        FBus.asyncCall(QDBusMessage::createMethodCall(
            FOwner, FSession, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Close")));
    FSession.clear();
    FOwner.clear();
    FStep = TStep::Idle;
    FPressed = nullptr;
    FRefused = nullptr;
}

} // namespace tw
