#include "pickers/SquarePlanes.h"

#include "pickers/RGBHSLUtils.h"
#include "toolkit/Numbers.h"

namespace tw {

QImage CreateHSPlane()
{
    QImage plane(HSPlaneWidth, HSPlaneHeight, QImage::Format_RGB32);
    // Row y holds saturation 240 - y; saturation 0 would fall on row 240, below the plane.
    for (int y = 0; y < HSPlaneHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(plane.scanLine(y));
        for (int x = 0; x < HSPlaneWidth; ++x)
            row[x] = ToQRgb(ColorFromHSL(x, HSPlaneHeight - y, 120));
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

void FillSLPlane(QImage& Plane, int Hue)
{
    if (Plane.size() != QSize(SLPlaneSize, SLPlaneSize) || Plane.format() != QImage::Format_RGB32)
        Plane = QImage(SLPlaneSize, SLPlaneSize, QImage::Format_RGB32);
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
