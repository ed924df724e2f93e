#pragma once
// The saturation/brightness square of one hue: saturation across, brightness (HSV value, published as
// Luminance) down, in the integer ranged HSV. The colour of a point is computed from the point.
// Constructing one sets the program-wide HSL ranges to 360/255/255 for the rest of the run. A square that
// is not showing (on a hidden page) builds its plane when it is shown, once, whatever the hue did meanwhile.
#include "pickers/SquarePicker.h"

#include <QImage>

namespace tw {

class TSLColorPicker : public TSquarePicker {
    Q_OBJECT
public:
    explicit TSLColorPicker(QWidget* parent = nullptr);

    // Hue 0..360, Saturation and Luminance 0..255. A change fires OnChange (unless a selection of the
    // control's own is under way); writing the current value does nothing.
    int Hue() const { return FHueLevel; }
    void SetHue(int value);
    int Saturation() const { return FSatLevel; }
    void SetSaturation(int value);
    int Luminance() const { return FLumLevel; }
    void SetLuminance(int value);
    TColor SelectedColor() const;
    // Fires exactly one OnChange.
    void SetSelectedColor(TColor value);

    // The plane of the present hue, brought up to date.
    const QImage& Plane()
    {
        BuildStalePlane();
        return FPlane;
    }
    int PlaneBuilds() const { return FPlaneBuilds; }
    QPoint Marker() const { return FMarker; }
    QPoint MousePos() const { return {FMouseX, FMouseY}; }
    TColor ColorAtPoint(int X, int Y) const;
    void CreatePlane();

    TNotifyEvent OnChange;

protected:
    void UpdateMarker();
    void DrawMarker(int X, int Y);
    void SetFromPoint(int X, int Y);
    void StepMarker(int DX, int DY) override;
    QString HintText() const override;

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Resize() override;

    void showEvent(QShowEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    // The hue changed: the plane is built at once where the square shows, else when it is shown.
    void PlaneChanged();
    void BuildStalePlane();
    void DoChange();
    // A selection from a point moves the marker and fires one OnChange of its own.
    void SelectPoint(int X, int Y);
    bool InClient(int X, int Y) const { return X >= 0 && Y >= 0 && X < width() && Y < height(); }

    int FMouseX = 0;
    int FMouseY = 0;
    int FHueLevel = 0;
    int FSatLevel = 0;
    int FLumLevel = 255;
    QPoint FMarker{0, 0};
    bool FNotify = true;
    QImage FPlane;
    int FPlaneBuilds = 0;
    bool FPlaneStale = false;
};

} // namespace tw
