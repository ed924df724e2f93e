#include "pickers/SquarePlanes.h"

#include "pickers/RGBHSLUtils.h"
#include "toolkit/Numbers.h"

#include <algorithm>

namespace tw {

QImage CreateHSPlane()
{
    QImage plane(HSPlaneWidth, HSPlaneHeight, QImage::Format_RGB32);
    // Row y holds saturation 240 - y; saturation 0 would fall on row 240, below the plane.
    for (int y = 0; y < HSPlaneHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(plane.scanLine(y));
        for (int x = 0; x < HSPlaneWidth; ++x)
            row[x] = ToQRgb(ColorFromHSL(x, HSPlaneHeight - y, 120, StartingHSLUnits));
    }
    return plane;
}

QPoint HSMarkerOf(int Hue, int Saturation, int W, int H)
{
    return {int(Round(Hue * (double(W) / HSPlaneWidth))),
            int(Round((HSPlaneHeight - Saturation) * (double(H) / HSPlaneHeight)))};
}

QImage StretchHSPlane(const QImage& Plane, QSize Size)
{
    if (Plane.isNull() || Size.isEmpty())
        return QImage();
    return Plane.scaled(Size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

namespace {

// One row of the plane in hue sector Sector: the ranged HSV pixel for value V and saturations 0..255,
// with F the hue's step within its sector. Unsigned arithmetic, constant divisors and the sector fixed at
// compile time leave a loop the compiler can vectorise.
template <int Sector>
void FillSLRow(std::uint32_t* Row, std::uint32_t V, std::uint32_t F)
{
    Row[0] = 0xFF000000u | (V << 16) | (V << 8) | V; // saturation 0: grey
    for (std::uint32_t s = 1; s < std::uint32_t(SLPlaneSize); ++s) {
        const std::uint32_t vs = V * s;
        const std::uint32_t p = V - vs / 255;
        const std::uint32_t q = V - vs * F / 15300;
        const std::uint32_t t = V - vs * (60 - F) / 15300;
        std::uint32_t r, g, b;
        if constexpr (Sector == 0)
            r = V, g = t, b = p;
        else if constexpr (Sector == 1)
            r = q, g = V, b = p;
        else if constexpr (Sector == 2)
            r = p, g = V, b = t;
        else if constexpr (Sector == 3)
            r = p, g = q, b = V;
        else if constexpr (Sector == 4)
            r = t, g = p, b = V;
        else
            r = V, g = p, b = q;
        Row[s] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

// Pixel32FromRangedHSV for one hue at the ranges 360/255/255, which a saturation/brightness square
// always runs at. Every intermediate lies in 0..255 there, so no channel needs masking.
void FillSLPlaneInDegrees(QImage& Plane, int Hue)
{
    const int h = std::clamp(Hue, 0, 360) % 360;
    const std::uint32_t f = std::uint32_t(h % 60);
    using RowFill = void (*)(std::uint32_t*, std::uint32_t, std::uint32_t);
    static constexpr RowFill fills[6] = {FillSLRow<0>, FillSLRow<1>, FillSLRow<2>,
                                         FillSLRow<3>, FillSLRow<4>, FillSLRow<5>};
    const RowFill fill = fills[h / 60];
    for (int y = 0; y < SLPlaneSize; ++y)
        fill(reinterpret_cast<std::uint32_t*>(Plane.scanLine(y)), std::uint32_t(255 - y), f);
}

} // namespace

void FillSLPlane(QImage& Plane, int Hue)
{
    if (Plane.size() != QSize(SLPlaneSize, SLPlaneSize) || Plane.format() != QImage::Format_RGB32)
        Plane = QImage(SLPlaneSize, SLPlaneSize, QImage::Format_RGB32);
    if (HueRange == 360 && SaturationRange == 255 && LuminanceRange == 255) {
        FillSLPlaneInDegrees(Plane, Hue);
        return;
    }
    for (int y = 0; y < SLPlaneSize; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(Plane.scanLine(y));
        // The pixel value is Qt's RGB32 layout already; only the unused top byte must be set.
        for (int x = 0; x < SLPlaneSize; ++x)
            row[x] = Pixel32FromRangedHSV(Hue, x, 255 - y) | 0xFF000000u;
    }
}

QPoint SLMarkerOf(int Saturation, int Value, int W, int H)
{
    return {MulDiv(Saturation, W, 255), MulDiv(255 - Value, H, 255)};
}

int SLSaturationAt(int X, int W) { return MulDiv(255, X, W); }

int SLValueAt(int Y, int H) { return MulDiv(255, H - Y, H); }

TColor SLColorAtPoint(int Hue, int X, int Y, int W, int H)
{
    return ColorFromTriple(TripleFromRangedHSV(Hue, SLSaturationAt(X, W), SLValueAt(Y, H)));
}

bool IsMostlyDark(TColor Color)
{
    int dark = 0;
    for (const std::uint8_t b : {RedByte(Color), GreenByte(Color), BlueByte(Color)})
        dark += b <= 190 ? 1 : -1;
    return dark > 0;
}

TCompositeLayout CompositeLayoutOf(QSize Size)
{
    const int w = Size.width(), h = Size.height();
    return {QRect(0, 8, w - 42, h - 16), QRect(w - 40, 0, 26, h)};
}

} // namespace tw
