#pragma once
// The pure part of the two square pickers and their composites: the colour planes, the marker point of
// a colour, the colour of a point, and where a composite puts its square and bar. No widgets, so all of
// it is tested without a window.
#include "toolkit/Color.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace tw {

// The hue/saturation plane: 239 x 240, hue across, saturation 240 at the top down to 1 at the bottom,
// luminance 120, in the starting HSL units whatever the program-wide ranges hold.
constexpr int HSPlaneWidth = 239;
constexpr int HSPlaneHeight = 240;
QImage CreateHSPlane();
// Marker point of hue and saturation (HSL units) on a W x H control. The scale is fixed at 239 and 240
// whatever the program-wide ranges are.
QPoint HSMarkerOf(int Hue, int Saturation, int W, int H);
// Pixel (x, y) of the painted square: the plane stretched over W x H.
QImage StretchHSPlane(const QImage& Plane, QSize Size);

// The saturation/value plane of one hue: 256 x 256, saturation across, value 255 at the top down to 0,
// through the integer ranged HSV (rows written straight from Pixel32FromRangedHSV).
constexpr int SLPlaneSize = 256;
// Fills Plane (resized when needed) for Hue.
void FillSLPlane(QImage& Plane, int Hue);
// Marker point of saturation and value on a W x H control (MulDiv rounding).
QPoint SLMarkerOf(int Saturation, int Value, int W, int H);
// Saturation and value at client point (X, Y) of a W x H control.
int SLSaturationAt(int X, int W);
int SLValueAt(int Y, int H);
// The colour at (X, Y) of a W x H square of Hue.
TColor SLColorAtPoint(int Hue, int X, int Y, int W, int H);
// True when at least two of the colour's bytes are 190 or less: the marker is then drawn white.
bool IsMostlyDark(TColor Color);

// A composite of W x H: the square keeps (0, 8) and grows with the control, the bar keeps its width
// 26 and stays 14 pixels from the right edge.
struct TCompositeLayout {
    QRect Square;
    QRect Bar;
};
constexpr QSize CompositeDefaultSize{297, 271};
TCompositeLayout CompositeLayoutOf(QSize Size);

} // namespace tw
