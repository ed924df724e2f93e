/*
 * Forwards a precise QTimer's timeouts to OnTimer; start() on a running QTimer restarts its
 * interval from zero.
 */
#include "toolkit/Timer.h"

namespace tw {

TTimer::TTimer(QObject* parent) : QObject(parent)
{
    FTimer.setTimerType(Qt::PreciseTimer);
    connect(&FTimer, &QTimer::timeout, this, [this] {
        if (OnTimer)
            OnTimer(this);
    });
}

void TTimer::SetEnabled(bool value)
{
    if (value)
        FTimer.start();
    else
        FTimer.stop();
}

} // namespace tw
