#include "support/Xvfb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace twtest {

XvfbServer::XvfbServer(int width, int height, const QString& extraArgs)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const QByteArray screen = QStringLiteral("%1x%2x24").arg(width).arg(height).toLatin1();
    const QByteArray fd = QByteArray::number(fds[1]);
    QList<QByteArray> extra;
    for (const QString& a : extraArgs.split(u' ', Qt::SkipEmptyParts))
        extra << a.toLatin1();
    FPid = fork();
    if (FPid == 0) {
        close(fds[0]);
        QList<QByteArray> words{"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
        // Without -noreset the server resets whenever its last client leaves (a test's xdotool between two
        // steps), and a program connecting just then is turned away.
        words << "-noreset";
        words += extra;
        std::vector<char*> argv;
        for (QByteArray& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number to the pipe once it accepts connections.
    char buf[32] = {};
    ssize_t got = 0;
    while (got < ssize_t(sizeof buf) - 1) {
        const ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - got);
        if (n <= 0)
            break;
        got += n;
        if (std::memchr(buf, '\n', got))
            break;
    }
    close(fds[0]);
    if (got > 0)
        FDisplay = QStringLiteral(":") + QString::fromLatin1(buf).trimmed();
}

XvfbServer::~XvfbServer()
{
    if (FPid > 0) {
        kill(FPid, SIGTERM);
        waitpid(FPid, nullptr, 0);
    }
}

QString RunWithDisplay(const QString& display, const QString& program, const QStringList& args, int* exitCode,
                       int timeoutMs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    // Keep this process's own events going while waiting: it may own a selection the program asks for.
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        p.waitForFinished(5);
    }
    if (p.state() != QProcess::NotRunning) {
        ADD_FAILURE() << program.toStdString() << " did not finish";
        p.kill();
        p.waitForFinished();
    }
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace twtest
