#pragma once
// Shared helpers of the slider widget tests: showing a control, letting it paint, and sending the
// wheel and key events that QTest has no helper for.
#include "pickers/kvTrackBarPicker.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <memory>

namespace tw::testing_support {

// A slider with its hint hooks made public; nothing else changes.
template <typename T>
class Probe : public T {
public:
    using T::DoHintShow;
    using T::HintText;
    using T::T;
};

// Shows a control in its own active window and waits until it can paint and take the focus.
template <typename T>
std::unique_ptr<T> Shown(std::unique_ptr<T> control)
{
    control->show();
    control->activateWindow();
    if (!QTest::qWaitForWindowExposed(control.get()) || !QTest::qWaitForWindowActive(control.get()))
        return nullptr;
    QApplication::processEvents();
    return control;
}

// Lets pending repaints run (a mouse action's OnChange comes from the paint that follows it).
inline void Flush()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// One wheel movement over the middle of the control; returns whether the control accepted it.
inline bool Wheel(QWidget& w, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const QPointF pos(w.width() / 2.0, w.height() / 2.0);
    QWheelEvent e(pos, w.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(&w, &e);
    return e.isAccepted();
}

// One key press; returns whether the control kept it (an ignored key travels on to the parent).
inline bool KeyPress(QWidget& w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(&w, &e);
    return e.isAccepted();
}

} // namespace tw::testing_support
