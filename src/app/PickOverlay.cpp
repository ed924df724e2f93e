/*
 * Draws one screen's share of the still image with the loupe on top, and turns mouse and key
 * events into calls on TPickMode. The sampling point lives in the pick mode: an event changes it
 * there, and the mode then calls FollowPoint on its overlays, which moves FLoupe and schedules the
 * repaint. Coordinates change on the way: the sampling point is in image pixels, FBackground and
 * FLoupe are in this screen's device pixels, and Qt's geometry, updates and painter use logical
 * pixels.
 */
#include "app/PickOverlay.h"

#include "app/PickMode.h"
#include "platform/DesktopImageMap.h"
#include "toolkit/ColorMath.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tw {

TPickOverlay::TPickOverlay(TPickMode& mode, const QRect& device, const QRect& logical)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FMode(mode),
      FScreen(device)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("Tintwise pick"));
    setGeometry(logical);
    // This screen's part of the image, brought to the screen's device size once.
    const QRectF part = ImageRectOf(device, mode.Desktop(), mode.Image().size());
    FBackground = mode.Image().copy(part.toAlignedRect());
    // The fast transformation repeats or drops whole pixels, so no blended colours appear that the
    // image does not hold.
    if (FBackground.size() != device.size())
        FBackground = FBackground.scaled(device.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    FLoupe = LoupeFor();
}

// The ratio is rounded to keep squares whole: 1.25 gives 8 device pixels to a square, 1.5 and 2
// give 16.
int TPickOverlay::Zoom() const { return LoupeZoom * std::max(1, int(std::lround(devicePixelRatio()))); }

QRect TPickOverlay::LogicalOf(const QRect& r) const
{
    const double dpr = devicePixelRatio();
    // Rounded outwards, so that no edge is left unpainted: at a ratio of 1.5, device pixels 101 to
    // 222 become logical 67 to 148.
    return QRectF(r.x() / dpr, r.y() / dpr, r.width() / dpr, r.height() / dpr).toAlignedRect();
}

QRect TPickOverlay::LoupeFor() const
{
    const QPoint p = FMode.Point();
    const QPointF centre =
        ImageToDesktop(QPointF(p.x() + 0.5, p.y() + 0.5), FMode.Desktop(), FMode.Image().size());
    const QPoint at = QPoint(int(std::floor(centre.x())), int(std::floor(centre.y()))) - FScreen.topLeft();
    if (!QRect(QPoint(0, 0), FScreen.size()).contains(at))
        return {};
    const int side = LoupeCells * Zoom() + 2;
    // Below and to the right of the point, or on the other side where the screen ends.
    const int gap = 24 * std::max(1, int(std::lround(devicePixelRatio())));
    // At a ratio of 1 the side is 122 and the gap 24. On a screen 1920 wide, a point at x 1800
    // would put the right edge at 1945, so the loupe flips to span 1655 to 1776.
    QRect r(at.x() + gap, at.y() + gap, side, side);
    if (r.right() >= FScreen.width())
        r.moveRight(at.x() - gap);
    if (r.bottom() >= FScreen.height())
        r.moveBottom(at.y() - gap);
    return r;
}

void TPickOverlay::FollowPoint()
{
    const QRect next = LoupeFor();
    if (next == FLoupe)
        return;
    update(LogicalOf(FLoupe));
    update(LogicalOf(next));
    FLoupe = next;
}

void TPickOverlay::paintEvent(QPaintEvent* e)
{
    // Images made at the device-pixel ratio are drawn one pixel to a device pixel.
    const double dpr = devicePixelRatio();
    QPainter painter(this);
    painter.setClipRegion(e->region());
    FBackground.setDevicePixelRatio(dpr);
    painter.drawImage(0, 0, FBackground);
    if (FLoupe.isEmpty())
        return;
    // The neighbourhood of the sampling point, one image pixel to a square; black beyond the image.
    const QPoint p = FMode.Point();
    const int half = LoupeCells / 2, zoom = Zoom();
    // The sampled pixel is the middle cell. For a point at (2, 5) the block starts at (-5, -2), so
    // the image is drawn from (5, 2) in it and the rest stays black.
    const QRect cells(p.x() - half, p.y() - half, LoupeCells, LoupeCells);
    QImage block(cells.size(), QImage::Format_RGB32);
    block.fill(Qt::black);
    const QRect inside = cells.intersected(FMode.Image().rect());
    {
        QPainter b(&block);
        b.drawImage(inside.topLeft() - cells.topLeft(), FMode.Image(), inside);
    }
    // As the magnifier shows it; the frames below stay true.
    SimulateColorVision(reinterpret_cast<std::uint32_t*>(block.bits()), block.width(), block.height(),
                        block.bytesPerLine() / 4, FMode.Simulation());
    QImage loupe(FLoupe.size(), QImage::Format_RGB32);
    {
        QPainter l(&loupe);
        // Less the one-pixel border, the view is exactly LoupeCells * zoom wide, so each cell
        // scales to a whole square.
        const QRect view = loupe.rect().adjusted(1, 1, -1, -1);
        l.drawImage(view.topLeft(), block.scaled(view.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        l.setPen(Qt::black);
        l.drawRect(loupe.rect().adjusted(0, 0, -1, -1));
        // The sampled pixel, framed in both black and white so that it shows on any colour.
        const QRect centre(view.left() + half * zoom, view.top() + half * zoom, zoom, zoom);
        l.setPen(Qt::white);
        // drawRect covers one pixel more than the rectangle's width and height, so the white frame
        // lies just outside the cell and the black one just outside that; the sampled colour
        // itself stays uncovered.
        l.drawRect(centre.adjusted(-1, -1, 0, 0));
        l.setPen(Qt::black);
        l.drawRect(centre.adjusted(-2, -2, 1, 1));
    }
    loupe.setDevicePixelRatio(dpr);
    painter.drawImage(QPointF(FLoupe.x() / dpr, FLoupe.y() / dpr), loupe);
}

// The first overlay grabs the mouse for the whole desktop, so only the global position tells which
// screen the pointer is on.
void TPickOverlay::mouseMoveEvent(QMouseEvent* e) { FMode.MoveTo(FMode.DeviceOf(e->globalPosition())); }

void TPickOverlay::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        // Moved first, so that a click takes the pixel under the pointer even after arrow keys
        // stepped the point away.
        FMode.MoveTo(FMode.DeviceOf(e->globalPosition()));
        FMode.Pick();
    } else if (e->button() == Qt::RightButton) {
        FMode.Cancel();
    }
}

void TPickOverlay::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape: FMode.Cancel(); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: FMode.Pick(); break;
    case Qt::Key_Left: FMode.Step(-1, 0); break;
    case Qt::Key_Right: FMode.Step(1, 0); break;
    case Qt::Key_Up: FMode.Step(0, -1); break;
    case Qt::Key_Down: FMode.Step(0, 1); break;
    default: QWidget::keyPressEvent(e); return;
    }
    e->accept();
}

} // namespace tw
