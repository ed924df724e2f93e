/*
 * Drives the pointer over the session bus in two stages. Open() creates a remote-desktop session,
 * ties a screen-cast session to it, records one stream per monitor and starts the whole. Move()
 * then turns a desktop position into a stream and a position inside it. Open() must have succeeded
 * first, because it fills the session path and the stream list that Move() uses.
 */
#pragma once
// The pointer of a headless GNOME desktop (mutter), moved through the compositor's remote-desktop
// interface: a test's and a benchmark's tool, not the program's path. Absolute moves need a screen-cast
// stream of the monitor they land on, so the session records each monitor ("Meta-0", "Meta-1"...),
// which stand side by side, each `monitorWidth` wide.
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QPoint>
#include <QString>
#include <vector>

namespace twtest {

class TMutterPointer {
public:
    explicit TMutterPointer(int monitorWidth = 1280, int monitors = 2)
        : FMonitorWidth(monitorWidth), FMonitors(monitors)
    {
    }
    // Each step needs the reply of an earlier one, so the first failure ends it, with the failed
    // call and the D-Bus error in `why`. On success `why` is left untouched.
    bool Open(QString* why)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusInterface rd(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                          QStringLiteral("org.gnome.Mutter.RemoteDesktop"), bus);
        const QDBusReply<QDBusObjectPath> session = rd.call(QStringLiteral("CreateSession"));
        if (!session.isValid())
            return Fail(why, QStringLiteral("RemoteDesktop.CreateSession: ") + session.error().message());
        FSession = session.value().path();
        // SessionId is a property, not a method, so it is read through the standard D-Bus
        // Properties interface on the same session object.
        QDBusInterface props(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), FSession,
                             QStringLiteral("org.freedesktop.DBus.Properties"), bus);
        const QDBusReply<QVariant> id = props.call(QStringLiteral("Get"), QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"),
                                                   QStringLiteral("SessionId"));
        if (!id.isValid())
            return Fail(why, QStringLiteral("SessionId: ") + id.error().message());
        QDBusInterface sc(QStringLiteral("org.gnome.Mutter.ScreenCast"), QStringLiteral("/org/gnome/Mutter/ScreenCast"),
                          QStringLiteral("org.gnome.Mutter.ScreenCast"), bus);
        // The id joins the cast to the remote-desktop session, so that its streams can serve as
        // targets for that session's pointer moves.
        const QDBusReply<QDBusObjectPath> cast = sc.call(
            QStringLiteral("CreateSession"), QVariantMap{{QStringLiteral("remote-desktop-session-id"), id.value()}});
        if (!cast.isValid())
            return Fail(why, QStringLiteral("ScreenCast.CreateSession: ") + cast.error().message());
        QDBusInterface castSession(QStringLiteral("org.gnome.Mutter.ScreenCast"), cast.value().path(),
                                   QStringLiteral("org.gnome.Mutter.ScreenCast.Session"), bus);
        // Streams are stored in connector order, so index m in FStreams is monitor "Meta-m";
        // Move() relies on this.
        for (int m = 0; m < FMonitors; ++m) {
            const QString connector = QStringLiteral("Meta-%1").arg(m);
            const QDBusReply<QDBusObjectPath> stream =
                castSession.call(QStringLiteral("RecordMonitor"), connector, QVariantMap());
            if (!stream.isValid())
                return Fail(why, QStringLiteral("RecordMonitor %1: %2").arg(connector, stream.error().message()));
            FStreams.push_back(stream.value().path());
        }
        QDBusInterface rds(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), FSession,
                           QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), bus);
        const QDBusMessage started = rds.call(QStringLiteral("Start"));
        if (started.type() == QDBusMessage::ErrorMessage)
            return Fail(why, QStringLiteral("RemoteDesktop.Start: ") + started.errorMessage());
        return true;
    }
    // The x of `p` must lie from 0 to below FMonitorWidth * FMonitors, since the quotient indexes
    // FStreams directly. With the defaults, x = 1500 gives monitor 1 and a local x of 1500 - 1280
    // = 220; y is passed on unchanged.
    bool Move(QPoint p)
    {
        const int m = p.x() / FMonitorWidth;
        QDBusInterface rds(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), FSession,
                           QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session"), QDBusConnection::sessionBus());
        // QtDBus derives the argument types from the C++ types, so the coordinates are sent as
        // doubles.
        const QDBusMessage moved = rds.call(QStringLiteral("NotifyPointerMotionAbsolute"), FStreams[std::size_t(m)],
                                            double(p.x() - m * FMonitorWidth), double(p.y()));
        return moved.type() != QDBusMessage::ErrorMessage;
    }
private:
    // Returns false so that a caller can store the reason and leave in one statement; `why` must
    // not be null.
    static bool Fail(QString* why, const QString& text)
    {
        *why = text;
        return false;
    }
    int FMonitorWidth;
    int FMonitors;
    QString FSession;
    std::vector<QString> FStreams;
};

} // namespace twtest
