#include "app/PickOverlay.h"

#include "app/MainForm.h"
#include "app/PickMode.h"
#include "magnifier/Magnifier.h"
#include "platform/DesktopImageMap.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tw {

TPickOverlay::TPickOverlay(TPickMode& mode, const QRect& screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FMode(mode),
      FScreen(screen)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle(QStringLiteral("Tintwise pick"));
    setGeometry(screen);
    // This screen's part of the image, brought to the screen's size once.
    const QRectF part = ImageRectOf(screen, mode.Desktop(), mode.Image().size());
    QImage own = mode.Image().copy(part.toAlignedRect());
    if (own.size() != screen.size())
        own = own.scaled(screen.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    FBackground = QPixmap::fromImage(own);
    FLoupe = LoupeFor(QPoint());
}

QRect TPickOverlay::LoupeFor(QPoint) const
{
    const QPoint p = FMode.Point();
    const QPointF centre =
        ImageToDesktop(QPointF(p.x() + 0.5, p.y() + 0.5), FMode.Desktop(), FMode.Image().size());
    const QPoint at = centre.toPoint() - FScreen.topLeft();
    if (!rect().contains(at))
        return {};
    const int side = LoupeCells * LoupeZoom + 2;
    // Below and to the right of the point, or on the other side where the screen ends.
    constexpr int gap = 24;
    QRect r(at.x() + gap, at.y() + gap, side, side);
    if (r.right() >= width())
        r.moveRight(at.x() - gap);
    if (r.bottom() >= height())
        r.moveBottom(at.y() - gap);
    return r;
}

void TPickOverlay::FollowPoint()
{
    const QRect next = LoupeFor(QPoint());
    if (next == FLoupe)
        return;
    update(FLoupe);
    update(next);
    FLoupe = next;
}

void TPickOverlay::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    painter.setClipRegion(e->region());
    painter.drawPixmap(0, 0, FBackground);
    if (FLoupe.isEmpty())
        return;
    // The neighbourhood of the sampling point, one image pixel to a square; black beyond the image.
    const QPoint p = FMode.Point();
    const int half = LoupeCells / 2;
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
                        block.bytesPerLine() / 4, FMode.Form().pntMagnify->Simulation());
    const QRect view = FLoupe.adjusted(1, 1, -1, -1);
    painter.drawImage(view, block.scaled(view.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    painter.setPen(Qt::black);
    painter.drawRect(FLoupe.adjusted(0, 0, -1, -1));
    // The sampled pixel, framed in both black and white so that it shows on any colour.
    const QRect centre(view.left() + half * LoupeZoom, view.top() + half * LoupeZoom, LoupeZoom, LoupeZoom);
    painter.setPen(Qt::white);
    painter.drawRect(centre.adjusted(-1, -1, 0, 0));
    painter.setPen(Qt::black);
    painter.drawRect(centre.adjusted(-2, -2, 1, 1));
}

void TPickOverlay::mouseMoveEvent(QMouseEvent* e) { FMode.MoveTo(e->globalPosition()); }

void TPickOverlay::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        FMode.MoveTo(e->globalPosition());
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
