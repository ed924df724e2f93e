#pragma once
// What the two composite pickers share: a square and a bar laid out side by side, their user events
// passed on with the composite as sender, their popup menus and cursors set from the composite, and a
// background of the composite's colour.
#include "pickers/kvTrackBarPicker.h"
#include "toolkit/CustomControl.h"

#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <cstdint>

namespace tw {

// A cursor number of the form description; 0 is the default cursor.
using TCursor = std::int16_t;
constexpr TCursor crDefault = 0, crArrow = -2, crCross = -3, crIBeam = -4, crSizeAll = -22, crHandPoint = -21,
                  crNo = -18, crHourGlass = -11, crUpArrow = -10;

class TCompositePicker : public TCustomControl {
    Q_OBJECT
public:
    TColor SelectedColor() const { return FPickedColor; }

    TNotifyEvent OnChange;

protected:
    explicit TCompositePicker(QWidget* parent);

    // Installs the mouse and key forwarders on a child; the wheel ones only where WithWheel.
    void Forward(TCustomControl& Child, bool WithWheel);
    // Places the children for the current size (the square grows, the bar keeps to the right edge).
    void LayOut();
    void DoChange();
    static void ApplyCursor(QWidget& Child, TCursor Cursor);
    void ApplyPopupMenu(QWidget& Child, QMenu* Menu, QMetaObject::Connection& Connection);

    void Paint() override;
    void Resize() override;

    TColor FPickedColor = clRed;
    QWidget* FSquare = nullptr;
    QWidget* FBar = nullptr;
};

} // namespace tw
