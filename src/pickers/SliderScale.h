#pragma once
// The pure part of the four colour sliders: how a component value maps to an arrow position and back,
// which value a key or wheel action steps to, and the gradient bitmap of a strip.
#include "pickers/TrackBarGeometry.h"
#include "toolkit/Color.h"

#include <QImage>
#include <cstring>
#include <optional>

namespace tw {

struct TSliderScale {
    int Range = 0;         // the component runs 0..Range
    bool Reversed = false; // true when the component grows toward the left or top (value, luminance)

    // Arrow position of component value V on a control S pixels long along its axis, kept in 0..S-7.
    // Six pixels at each end are margin; the scale spans S-12 pixels.
    int OffsetOfValue(int V, int S) const;
    // Component value at arrow position P, kept in 0..Range.
    int ValueOfOffset(int P, int S) const;
    // What a key or wheel action sets the component to, given its current value; nothing for the
    // other actions. The setter clamps the result.
    std::optional<int> StepTarget(TTrackBarAction Action, int Current, int Increment) const;
};

constexpr TSliderScale HueSliderScale{360, false};
constexpr TSliderScale SaturationSliderScale{255, false};
constexpr TSliderScale ValueSliderScale{255, true};
constexpr TSliderScale LuminanceSliderScale{240, true};

// A slider gradient's extent across the axis; along it there is one pixel per component value.
constexpr int GradientThickness = 12;

// Fills `into` with a gradient of N pixels along the axis and GradientThickness across: pixel i takes
// colorAt(i). Reuses the image's memory when the size is unchanged.
template <typename ColorAt>
void FillSliderGradient(QImage& into, int N, TTrackBarLayout Layout, ColorAt colorAt)
{
    const bool horizontal = Layout == lyHorizontal;
    const QSize size = horizontal ? QSize(N, GradientThickness) : QSize(GradientThickness, N);
    if (into.size() != size || into.format() != QImage::Format_RGB32)
        into = QImage(size, QImage::Format_RGB32);
    // bits() once: scanLine() on a writable image checks for sharing on every call.
    uchar* const bits = into.bits();
    const qsizetype stride = into.bytesPerLine();
    if (horizontal) {
        // One row of colours, then the same row down the other eleven.
        QRgb* first = reinterpret_cast<QRgb*>(bits);
        for (int i = 0; i < N; ++i)
            first[i] = ToQRgb(colorAt(i));
        for (int y = 1; y < GradientThickness; ++y)
            std::memcpy(bits + y * stride, first, std::size_t(N) * sizeof(QRgb));
    } else {
        for (int i = 0; i < N; ++i) {
            const QRgb px = ToQRgb(colorAt(i));
            QRgb* row = reinterpret_cast<QRgb*>(bits + i * stride);
            for (int x = 0; x < GradientThickness; ++x)
                row[x] = px;
        }
    }
}

// Clamps a setter's argument to 0..High.
constexpr int ClampLevel(int value, int High) { return value < 0 ? 0 : (value > High ? High : value); }

} // namespace tw
