#pragma once
// Sample text in one colour on another, at a normal size and at WCAG's large size, as text set in
// those colours would read.
#include "toolkit/Color.h"

#include <QWidget>

namespace tw {

class TContrastPreview : public QWidget {
    Q_OBJECT
public:
    explicit TContrastPreview(QWidget* parent = nullptr);

    TColor TextColor() const { return FText; }
    TColor BackColor() const { return FBack; }
    // Repaints only when a colour changes.
    void SetColors(TColor Text, TColor Back);

    // Pixel sizes: 13 px is 10 pt on a 96 dpi screen; WCAG's large text is 18 pt, 24 px.
    static constexpr int NormalPixels = 13;
    static constexpr int LargePixels = 24;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TColor FText = clBlack;
    TColor FBack = clWhite;
};

} // namespace tw
