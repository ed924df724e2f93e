#pragma once
// The hue/saturation square: hue across, saturation down, at the middle luminance (HSL), in the starting
// HSL units whatever the program-wide ranges hold. The colour of a point is read back from what the
// control painted there.
#include "toolkit/CustomControl.h"
#include "toolkit/Pointer.h"

#include <QImage>

namespace tw {

class THSColorPicker : public TCustomControl {
    Q_OBJECT
public:
    explicit THSColorPicker(QWidget* parent = nullptr);
    ~THSColorPicker() override;

    QString HintFormat() const { return FHintFormat; }
    void SetHintFormat(const QString& value) { FHintFormat = value; }
    // No OnChange from the write itself: the repaint it asks for fires it.
    TColor SelectedColor() const { return FPickedColor; }
    void SetSelectedColor(TColor value);
    // Hue 0..239 and saturation 0..240 of the selected colour; a write selects ColorFromHSL(hue, sat, 120).
    int HueValue() const { return FSquareHue; }
    void SetHueValue(int value);
    int SaturationValue() const { return FSquareSat; }
    void SetSaturationValue(int value);
    // The luminance the hint colour is formed with; a composite keeps it equal to its luminance bar.
    int HintLuminance() const { return FHintLuminance; }
    void SetHintLuminance(int value) { FHintLuminance = value; }

    // Dragging confines the pointer to the control through this; with none set it is not confined.
    TPointer* Pointer() const { return FPointer; }
    void SetPointer(TPointer* value);

    // The window's resources exist (the plane is built at the ranges in force now). Runs by itself the
    // first time the control is shown, painted or read.
    void HandleNeeded();
    bool HandleAllocated() const { return !FPlane.isNull(); }
    const QImage& Plane() const { return FPlane; }
    // The colour painted at client point (X, Y), marker left out; clamped to the client area.
    TColor ColorAtPoint(int X, int Y);
    QPoint Marker() const { return FMarker; }
    QPoint LastMarker() const { return FLastMarker; }
    TColor HoverColor() const { return FHoverColor; }
    int PlaneBuilds() const { return FPlaneBuilds; }

    TNotifyEvent OnChange;

protected:
    void CreatePlane();
    void ClampPoint(int& X, int& Y) const;
    void DrawMarker(int X, int Y);
    TColor GetHintColor() const;
    QString HintText() const;

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    bool WantsKey(std::uint16_t Key, TShiftState Shift) const override;
    void Resize() override;
    bool DoHintShow(THintInfo& Info) override;

    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    // The plane stretched over the client area, as painted under the marker.
    const QImage& Surface();
    void Pick(int X, int Y);
    void ConfinePointer();
    void ReleasePointer();

    TColor FHoverColor = clNone;
    TColor FPickedColor = clRed;
    QPoint FMarker{0, 0};
    QPoint FLastMarker{0, 0};
    QImage FPlane;
    QImage FSurface;
    int FSquareHue = 0;
    int FSquareSat = 240;
    int FSquareLum = 120;
    QString FHintFormat;
    int FHintLuminance = 120;
    int FPlaneBuilds = 0;
    TPointer* FPointer = nullptr;
    TPointerClip FPointerClip;
};

} // namespace tw
