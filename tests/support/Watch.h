#pragma once
// Watching the real program from outside: waiting until it shows something (a caption, the clipboard),
// and reading where xdotool says its window is.
#include <QElapsedTimer>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QThread>

namespace twtest {

// Calls `read` until it returns `wanted` or `ms` have passed, `pauseMs` apart; returns what it returned
// last, so that a failure shows what was there instead.
template <typename T, typename Read>
T ReadUntil(const T& wanted, int ms, int pauseMs, Read read)
{
    QElapsedTimer t;
    t.start();
    T now;
    do {
        now = read();
        if (now == wanted)
            break;
        QThread::msleep(pauseMs);
    } while (t.elapsed() < ms);
    return now;
}

// The window's frame from the output of `xdotool getwindowgeometry --shell`.
inline QRect ShellGeometry(const QString& shell)
{
    auto value = [&](const char* key) {
        return QRegularExpression(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(key)),
                                  QRegularExpression::MultilineOption)
            .match(shell)
            .captured(1)
            .toInt();
    };
    return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
}

} // namespace twtest
