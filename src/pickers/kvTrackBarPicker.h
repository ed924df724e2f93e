#pragma once
// The base of the one-dimensional colour sliders: a gradient strip with an arrow beside it. The base
// owns geometry, painting order, arrows, mouse dragging, keys, wheel, hint and change notification, and
// reduces every user action to an action code for PerformAction; a slider fills in PerformAction,
// ArrowPosOfValue and HintText.
#include "pickers/PickerPointer.h"
#include "pickers/TrackBarGeometry.h"
#include "toolkit/CustomControl.h"

#include <QImage>
#include <optional>

namespace tw {

class TkvTrackBarPicker : public TCustomControl {
    Q_OBJECT
public:
    explicit TkvTrackBarPicker(QWidget* parent = nullptr);

    QString HintFormat() const { return FHintFormat; }
    void SetHintFormat(const QString& value) { FHintFormat = value; }
    // The step of one arrow key press or one wheel notch.
    int Increment() const { return FIncrement; }
    void SetIncrement(int value) { FIncrement = value; }
    // Changing the layout does not swap width and height; the owner sizes the control.
    TTrackBarLayout Layout() const { return FLayout; }
    void SetLayout(TTrackBarLayout value);
    TSliderPlacement ArrowPlacement() const { return FArrowPlacement; }
    void SetArrowPlacement(TSliderPlacement value);
    bool NewArrowStyle() const { return FNewArrowStyle; }
    void SetNewArrowStyle(bool value);

    // Dragging confines the pointer to the control through this; with none set it is not confined.
    TPointer* Pointer() const { return FConfinement.Pointer(); }
    void SetPointer(TPointer* value) { FConfinement.SetPointer(value); }

    // Where the last paint (or the creation of the window) put the strip, and the arrow position.
    QRect StripRect() const { return FStripRect; }
    int ArrowOffset() const { return FArrowOffset; }
    // Strip and arrow layout for the current size, layout, placement and arrow style.
    TTrackBarGeometry Geometry() const;
    int EndMargin() const { return TTrackBarGeometry::EndMarginFor(FNewArrowStyle); }
    int ArrowRoom() const { return TTrackBarGeometry::ArrowRoomFor(FNewArrowStyle); }

    TNotifyEvent OnChange;

protected:
    // Carries out one action code.
    virtual void PerformAction(TTrackBarAction Action);
    // The arrow position of the current value, on the scale PerformAction reads FArrowOffset with.
    virtual int ArrowPosOfValue();
    virtual QString HintText();

    // The window exists: the strip is placed; a slider builds its gradient right after.
    void CreateWnd();
    bool HandleAllocated() const { return FHandleAllocated; }
    // A slider's setter changed a value: repaint, let a showing hint follow, notify while allowed.
    void Changed();
    void DoChange();
    // taPaint: stretch a slider's gradient into the strip.
    void DrawStrip(const QImage& gradient);

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    bool WantsKey(std::uint16_t Key, TShiftState Shift) const override;
    void Resize() override;
    bool DoHintShow(THintInfo& Info) override;

    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

    int FArrowOffset = 0;
    bool FChangePending = false;
    // The sliders' setters fire OnChange only while this is true. Cleared through a QScopedValueRollback,
    // so it comes back also when an action throws: a slider left silent would never notify again.
    bool FNotify = true;
    QRect FStripRect;

private:
    std::optional<TTrackBarAction> ActionOfKey(std::uint16_t Key, TShiftState Shift) const;
    // PerformAction with the setters' own notification held back.
    void PerformQuietly(TTrackBarAction Action);
    void HandleWheelUp(QObject* Sender, TShiftState Shift, QPoint MousePos, bool& Handled);
    void HandleWheelDown(QObject* Sender, TShiftState Shift, QPoint MousePos, bool& Handled);
    int AxisCoordinate(int X, int Y) const { return FLayout == lyHorizontal ? X : Y; }
    void TrackPointer(int X, int Y, TTrackBarAction Action);
    void ConfinePointer() { FConfinement.Confine(*this); }
    void ReleasePointer() { FConfinement.Release(); }
    void DrawArrow(TSliderPlacement side);

    QString FHintFormat;
    int FIncrement = 1;
    TTrackBarLayout FLayout = lyHorizontal;
    TSliderPlacement FArrowPlacement = spAfter;
    bool FNewArrowStyle = false;
    bool FHandleAllocated = false;
    TDragConfinement FConfinement;
};

} // namespace tw
