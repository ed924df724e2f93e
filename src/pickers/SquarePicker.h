#pragma once
// The base of the two square pickers. It owns what does not depend on the plane: the pointer confined
// while dragging, the arrow keys (one pixel, ten with Ctrl), and the hint's format and timing. A square
// fills in painting, the mapping between points and values, what a key step selects and the hint text.
#include "pickers/PickerPointer.h"
#include "toolkit/CustomControl.h"

namespace tw {

class TSquarePicker : public TCustomControl {
    Q_OBJECT
public:
    QString HintFormat() const { return FHintFormat; }
    void SetHintFormat(const QString& value) { FHintFormat = value; }

    // Dragging confines the pointer to the control through this; with none set it is not confined.
    TPointer* Pointer() const { return FConfinement.Pointer(); }
    void SetPointer(TPointer* value) { FConfinement.SetPointer(value); }

protected:
    explicit TSquarePicker(QWidget* parent);

    // One arrow key press: the marker moves by DX across or DY down (one of them 0).
    virtual void StepMarker(int DX, int DY) = 0;
    // Whether the pointer is over something to tell; without, the control's own hint shows.
    virtual bool HasHint() const { return true; }
    virtual QString HintText() const = 0;

    void ConfinePointer() { FConfinement.Confine(*this); }
    void ReleasePointer() { FConfinement.Release(); }

    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    bool WantsKey(std::uint16_t Key, TShiftState Shift) const override;
    bool DoHintShow(THintInfo& Info) override;
    void hideEvent(QHideEvent* e) override;

    QString FHintFormat;

private:
    TDragConfinement FConfinement;
};

} // namespace tw
