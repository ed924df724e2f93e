#pragma once
// One screen's part of the still image, full screen and frameless above the desktop, with a crosshair
// pointer and a loupe beside the sampling point that shows its neighbourhood enlarged.
#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace tw {

class TPickMode;

class TPickOverlay : public QWidget {
    Q_OBJECT
public:
    TPickOverlay(TPickMode& mode, const QRect& screen);

    static constexpr int LoupeCells = 15;
    static constexpr int LoupeZoom = 8;
    // Where the loupe is drawn now, in this overlay's coordinates (empty when the point is elsewhere).
    QRect LoupeRect() const { return FLoupe; }
    // Moves the loupe to the sampling point, repainting where it was and where it goes.
    void FollowPoint();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QRect LoupeFor(QPoint anchor) const;

    TPickMode& FMode;
    QRect FScreen;
    QPixmap FBackground;
    QRect FLoupe;
};

} // namespace tw
