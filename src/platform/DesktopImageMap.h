#pragma once
// Where a pointer position falls in a still image of the whole desktop. The image may have more pixels
// than the pointer's coordinates (a scaled desktop): its size against the screens' bounding rectangle
// gives the scale, exact for one scale shared by every screen whatever their sizes and offsets.
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace tw {

// The image pixel under the pointer position `p` (desktop coordinates), clamped into the image.
QPoint DesktopToImage(QPointF p, const QRect& desktop, QSize image);
// Where the top-left corner of image pixel `pixel` lies on the desktop.
QPointF ImageToDesktop(QPointF pixel, const QRect& desktop, QSize image);
// The part of the image that shows `part` of the desktop (a screen), in image pixels.
QRectF ImageRectOf(const QRect& part, const QRect& desktop, QSize image);

} // namespace tw
