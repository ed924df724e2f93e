#pragma once
// A session bus of a test's own (a dbus-daemon in a temporary folder), so that a fake portal can own the
// portal's name without meeting the machine's. No service directories: nothing on it starts on demand.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tw::test {

class TPrivateBus {
public:
    // Starts the daemon; the bus's address, or empty with Failure() saying why.
    QString Start()
    {
        QFile config(FDir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return Fail(QStringLiteral("cannot write the bus configuration"));
        config.write("<busconfig><type>session</type><listen>unix:dir=" + FDir.path().toUtf8() +
                     "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                     "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                     "</busconfig>\n");
        config.close();
        FDaemon.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (!FDaemon.waitForStarted() || !FDaemon.waitForReadyRead(10000))
            return Fail(QStringLiteral("dbus-daemon did not start: ") + FDaemon.errorString());
        FAddress = QString::fromLatin1(FDaemon.readLine()).trimmed();
        return FAddress.isEmpty() ? Fail(QStringLiteral("dbus-daemon printed no address")) : FAddress;
    }
    ~TPrivateBus()
    {
        FDaemon.terminate();
        FDaemon.waitForFinished();
    }
    QString Address() const { return FAddress; }
    QString Failure() const { return FFailure; }

private:
    QString Fail(const QString& why)
    {
        FFailure = why;
        return {};
    }
    QTemporaryDir FDir;
    QProcess FDaemon;
    QString FAddress;
    QString FFailure;
};

} // namespace tw::test
