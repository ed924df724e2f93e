#pragma once
// Counts the paints a widget receives, for tests that a setter repaints only when the picture changes.
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace twtest {

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& w) { w.installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

} // namespace twtest
