#pragma once
// The base of the program's own controls: turns Qt's events into the overridable steps below and the
// assignable handlers of Events.h, so that a control only fills in its drawing and reactions.
#include "toolkit/Color.h"
#include "toolkit/Events.h"

#include <QDeadlineTimer>
#include <QWidget>

class QPainter;

namespace tw {

class TCustomControl : public QWidget {
    Q_OBJECT
public:
    explicit TCustomControl(QWidget* parent = nullptr);

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value) { FShowHint = value; }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString& value) { setToolTip(value); }

    void Invalidate() { update(); }
    // The canvas of the paint in progress; valid only inside Paint().
    QPainter& Canvas();

    TNotifyEvent OnClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TMouseWheelUpDownEvent OnMouseWheelDown;

    // One wheel movement as the platform reports it (120 per notch; MousePos in screen coordinates):
    // offered to OnMouseWheel first, then, while unhandled, once per whole notch to DoMouseWheelUp or
    // DoMouseWheelDown. Returns whether it was handled.
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, QPoint MousePos);

protected:
    virtual void Paint() {}
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // Key is a VK code; setting it to 0 consumes the key.
    virtual void KeyDown(std::uint16_t& Key, TShiftState Shift);
    virtual void KeyUp(std::uint16_t& Key, TShiftState Shift);
    // Whether the control uses a key itself. Keys it does not use (by default the arrows, Tab, Enter and
    // Escape) go on to the window's dialog-key handling.
    virtual bool WantsKey(std::uint16_t Key, TShiftState Shift) const;
    virtual bool DoMouseWheelUp(TShiftState Shift, QPoint MousePos);
    virtual bool DoMouseWheelDown(TShiftState Shift, QPoint MousePos);
    virtual void Resize();
    virtual void DoEnter();
    virtual void DoExit();
    // A hint request; return false to show none. Info arrives filled with the defaults.
    virtual bool DoHintShow(THintInfo& Info);
    // Ask for the hint again now if it is showing for this control (its text or place may have changed).
    void RefreshHint();

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;

private:
    bool ShowHintAt(QPoint clientPos);

    TColor FColor = clBtnFace;
    int FTag = 0;
    bool FShowHint = true;
    bool FHintShowing = false;
    QDeadlineTimer FHintShownUntil;
    int FWheelAccumulator = 0;
    QPainter* FCanvas = nullptr;
};

// The window of the tool tip Qt shows at the moment, or nullptr.
QWidget* VisibleToolTipWindow();

} // namespace tw
