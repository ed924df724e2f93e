#pragma once
// One screen's part of the still image, full screen and frameless above the desktop, with a crosshair
// pointer and a loupe beside the sampling point that shows its neighbourhood enlarged. The image is shown
// one pixel to a device pixel, whatever the desktop's scale: the overlay's top-left corner is taken to lie
// on the monitor's first device pixel, which holds wherever the monitor starts on a whole logical pixel.
#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace tw {

class TPickMode;

class TPickOverlay : public QWidget {
    Q_OBJECT
public:
    // `device`: the monitor in screen coordinates; `logical`: where Qt places a window that covers it.
    TPickOverlay(TPickMode& mode, const QRect& device, const QRect& logical);

    static constexpr int LoupeCells = 15;
    // Device pixels to an image pixel at a scale of 1; a whole multiple of it on a scaled screen, so that
    // the loupe keeps its size to the eye.
    static constexpr int LoupeZoom = 8;
    // Where the loupe is drawn now, in this overlay's device pixels (empty when the point is elsewhere).
    QRect LoupeRect() const { return FLoupe; }
    // Moves the loupe to the sampling point, repainting where it was and where it goes.
    void FollowPoint();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QRect LoupeFor() const;
    int Zoom() const;
    // The logical rectangle of this overlay that covers device pixels `r` of it.
    QRect LogicalOf(const QRect& r) const;

    TPickMode& FMode;
    QRect FScreen; // device pixels
    QImage FBackground;
    QRect FLoupe;
};

} // namespace tw
