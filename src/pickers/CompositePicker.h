#pragma once
// What the two composite pickers share: a square and a bar laid out side by side, their user events
// passed on with the composite as sender, their hint formats, popup menus and cursors set from the
// composite, and a background of the composite's colour. The subclasses give these settings the names of
// their own square and bar.
#include "pickers/SquarePicker.h"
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
    // The cached figures, as the children last reported them (SLH: Luminance is the brightness).
    int Hue() const { return FHue; }
    int Saturation() const { return FSaturation; }
    int Luminance() const { return FLuminance; }
    int Red() const { return FRed; }
    int Green() const { return FGreen; }
    int Blue() const { return FBlue; }
    // Both children confine the pointer through this while dragged.
    void SetPointer(TPointer* value);

    TNotifyEvent OnChange;

protected:
    // Saturation and Luminance: the figures held before a child reports, in the subclass's units.
    TCompositePicker(QWidget* parent, int Saturation, int Luminance);

    // Installs the mouse and key forwarders on a child; the wheel ones only where WithWheel.
    void Forward(TCustomControl& Child, bool WithWheel);
    // Places the children for the current size (the square grows, the bar keeps to the right edge).
    void LayOut();
    // Caches the figures a child reported and tells the owner.
    void Changed(int Hue, int Saturation, int Luminance, TColor Color);
    void DoChange();

    void Paint() override;
    void Resize() override;

    // What the composite keeps of one child's settings, as last set through it.
    struct TChildSettings {
        QString HintFormat;
        QPointer<QMenu> PopupMenu;
        QMetaObject::Connection MenuConnection;
        TCursor Cursor = crDefault;
    };
    void SetSquareHintFormat(const QString& value);
    void SetBarHintFormat(const QString& value);
    void SetSquarePopupMenu(QMenu* value) { SetPopupMenu(*FSquare, FSquareSettings, value); }
    void SetBarPopupMenu(QMenu* value) { SetPopupMenu(*FBar, FBarSettings, value); }
    void SetSquareCursor(TCursor value) { SetCursor(*FSquare, FSquareSettings, value); }
    void SetBarCursor(TCursor value) { SetCursor(*FBar, FBarSettings, value); }

    TColor FPickedColor = clRed;
    TSquarePicker* FSquare = nullptr;
    TkvTrackBarPicker* FBar = nullptr;
    TChildSettings FSquareSettings;
    TChildSettings FBarSettings;
    int FHue = 0;
    int FSaturation;
    int FLuminance;
    int FRed = 255;
    int FGreen = 0;
    int FBlue = 0;

private:
    static void SetCursor(QWidget& Child, TChildSettings& Settings, TCursor Cursor);
    void SetPopupMenu(QWidget& Child, TChildSettings& Settings, QMenu* Menu);
};

} // namespace tw
