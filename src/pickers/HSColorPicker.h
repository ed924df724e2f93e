#pragma once
// The hue/saturation square: hue across, saturation down, at the middle luminance (HSL), in the starting
// HSL units whatever the program-wide ranges hold. The colour of a point is read back from what the
// control painted there.
#include "pickers/SquarePicker.h"

#include <QImage>

namespace tw {

class THSColorPicker : public TSquarePicker {
    Q_OBJECT
public:
    explicit THSColorPicker(QWidget* parent = nullptr);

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
    void StepMarker(int DX, int DY) override;
    bool HasHint() const override { return FHoverColor != clNone; }
    QString HintText() const override;

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Resize() override;

    void showEvent(QShowEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    // The plane stretched over the client area, as painted under the marker.
    const QImage& Surface();
    // The surface as painted: made in the device pixels of the control's screen.
    const QImage& ShownSurface();
    void Pick(int X, int Y);

    TColor FHoverColor = clNone;
    TColor FPickedColor = clRed;
    QPoint FMarker{0, 0};
    QPoint FLastMarker{0, 0};
    QImage FPlane;
    QImage FSurface;
    QImage FShown; // beside FSurface on a scaled screen only
    int FSquareHue = 0;
    int FSquareSat = 240;
    int FSquareLum = 120;
    int FHintLuminance = 120;
    int FPlaneBuilds = 0;
};

} // namespace tw
