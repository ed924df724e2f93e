#include "toolkit/CustomControl.h"

#include "toolkit/Bevel.h"
#include "toolkit/Click.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>
#include <cstdlib>
#include <stdexcept>

namespace tw {

namespace {

constexpr int WHEEL_DELTA = 120;

TMouseButton ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return TMouseButton::mbLeft;
    }
}

bool IsNavigationKey(std::uint16_t key)
{
    return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN || key == VK_TAB ||
           key == VK_RETURN || key == VK_ESCAPE;
}

} // namespace

QWidget* VisibleToolTipWindow()
{
    // Found through public API only: a Qt release that shows tips some other way finds none here, and the
    // tip then stays where Qt put it, just below and beside the asked point.
    const QString text = QToolTip::text();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() != Qt::ToolTip)
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w); label && label->text() == text)
            return w;
    }
    return nullptr;
}

TCustomControl::TCustomControl(QWidget* parent) : QWidget(parent)
{
    // The control paints its whole area itself: nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

void TCustomControl::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    update();
}

QPainter& TCustomControl::Canvas()
{
    if (!FCanvas)
        throw std::logic_error("Canvas used outside Paint");
    return *FCanvas;
}

void TCustomControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TCustomControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

void TCustomControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TCustomControl::KeyDown(std::uint16_t& Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TCustomControl::KeyUp(std::uint16_t& Key, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

bool TCustomControl::WantsKey(std::uint16_t Key, TShiftState) const { return !IsNavigationKey(Key); }

bool TCustomControl::DoMouseWheel(TShiftState Shift, int WheelDelta, QPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (handled)
        return true;
    FWheelAccumulator += WheelDelta;
    while (std::abs(FWheelAccumulator) >= WHEEL_DELTA) {
        if (FWheelAccumulator < 0) {
            FWheelAccumulator += WHEEL_DELTA;
            handled = DoMouseWheelDown(Shift, MousePos);
        } else {
            FWheelAccumulator -= WHEEL_DELTA;
            handled = DoMouseWheelUp(Shift, MousePos);
        }
    }
    return handled;
}

bool TCustomControl::DoMouseWheelUp(TShiftState Shift, QPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheelUp)
        OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}

bool TCustomControl::DoMouseWheelDown(TShiftState Shift, QPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheelDown)
        OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}

void TCustomControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

void TCustomControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TCustomControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

bool TCustomControl::DoHintShow(THintInfo&) { return FShowHint; }

bool TCustomControl::ShowHintAt(QPoint clientPos)
{
    THintInfo info;
    info.CursorPos = clientPos;
    info.HintPos = mapToGlobal(clientPos) + QPoint(0, 20);
    info.HintStr = toolTip();
    if (!DoHintShow(info) || info.HintStr.isEmpty()) {
        QToolTip::hideText();
        FHintShowing = false;
        return false;
    }
    QToolTip::showText(info.HintPos, info.HintStr, this, QRect(), info.HideTimeout);
    // Qt puts a tip below and beside the point it is given (clear of an arrow pointer); the hint belongs
    // exactly where the control asked for it.
    if (QWidget* tip = VisibleToolTipWindow())
        tip->move(info.HintPos);
    FHintShowing = info.ReshowTimeout > 0 && info.ReshowTimeout < 1000;
    FHintShownUntil = QDeadlineTimer(info.HideTimeout);
    return true;
}

void TCustomControl::RefreshHint()
{
    if (FHintShowing && QToolTip::isVisible() && underMouse())
        ShowHintAt(mapFromGlobal(QCursor::pos()));
}

void TCustomControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FCanvas = &painter;
    try {
        Paint();
        // Only the control that holds the focus itself: a composite passes it on to a child, which
        // draws its own frame.
        if (QApplication::focusWidget() == this && focusPolicy() != Qt::NoFocus) {
            painter.resetTransform();
            painter.setClipping(false);
            DrawFocusRect(painter, rect());
        }
    } catch (...) {
        FCanvas = nullptr;
        throw;
    }
    FCanvas = nullptr;
}

void TCustomControl::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    MouseDown(ButtonOf(e->button()), ShiftStateOf(*e), p.x(), p.y());
    e->accept();
}

void TCustomControl::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt reports the second press of a double click here; to the control it is another press.
    const QPoint p = e->position().toPoint();
    MouseDown(ButtonOf(e->button()), ShiftStateOf(*e) | ssDouble, p.x(), p.y());
    e->accept();
}

void TCustomControl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    MouseMove(ShiftStateOf(*e), p.x(), p.y());
    RefreshHint();
    e->accept();
}

void TCustomControl::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    const bool click = IsClick(*this, *e);
    MouseUp(ButtonOf(e->button()), ShiftStateOf(*e), p.x(), p.y());
    if (click && OnClick)
        OnClick(this);
    e->accept();
}

void TCustomControl::keyPressEvent(QKeyEvent* e)
{
    const std::uint16_t vk = VirtualKeyFromQt(e->key());
    std::uint16_t key = vk;
    const TShiftState shift = ShiftStateOf(*e);
    KeyDown(key, shift);
    if (key == 0 || WantsKey(vk, shift))
        e->accept();
    else
        e->ignore(); // on to the window's dialog-key handling
}

void TCustomControl::keyReleaseEvent(QKeyEvent* e)
{
    std::uint16_t key = VirtualKeyFromQt(e->key());
    KeyUp(key, ShiftStateOf(*e));
    e->accept();
}

void TCustomControl::wheelEvent(QWheelEvent* e)
{
    const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
    // Qt hides any tip on a wheel turn before the control sees it; a hint that was following the value
    // comes straight back, as it does for a key.
    const bool hintWasShowing = FHintShowing && !FHintShownUntil.hasExpired() && underMouse();
    if (DoMouseWheel(ShiftStateOf(*e), delta, e->globalPosition().toPoint()))
        e->accept();
    else
        e->ignore();
    if (hintWasShowing && !QToolTip::isVisible())
        ShowHintAt(mapFromGlobal(e->globalPosition().toPoint()));
}

void TCustomControl::resizeEvent(QResizeEvent*) { Resize(); }

void TCustomControl::focusInEvent(QFocusEvent*)
{
    DoEnter();
    update();
}

void TCustomControl::focusOutEvent(QFocusEvent*)
{
    DoExit();
    update();
}

bool TCustomControl::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        ShowHintAt(static_cast<QHelpEvent*>(e)->pos());
        return true;
    }
    return QWidget::event(e);
}

} // namespace tw
