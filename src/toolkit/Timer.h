#pragma once
// A repeating timer. Enabling it (again) starts the interval afresh, so a handler that disables the timer
// on entry and enables it on exit gets its next tick one interval after it ended and never overlaps itself.
#include "toolkit/Events.h"

#include <QObject>
#include <QTimer>

namespace tw {

class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent = nullptr);

    bool Enabled() const { return FTimer.isActive(); }
    void SetEnabled(bool value);
    int Interval() const { return FTimer.interval(); }
    void SetInterval(int ms) { FTimer.setInterval(ms); }

    TNotifyEvent OnTimer;

private:
    QTimer FTimer;
};

} // namespace tw
