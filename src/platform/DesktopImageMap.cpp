#include "platform/DesktopImageMap.h"

#include <algorithm>
#include <cmath>

namespace tw {

QPoint DesktopToImage(QPointF p, const QRect& desktop, QSize image)
{
    if (desktop.isEmpty() || image.isEmpty())
        return {};
    // Multiplied before dividing, so that a whole pointer position at a scale such as 1.25 lands on the
    // pixel its corner covers and not one beside it through rounding.
    const double x = std::floor((p.x() - desktop.x()) * image.width() / double(desktop.width()));
    const double y = std::floor((p.y() - desktop.y()) * image.height() / double(desktop.height()));
    return {int(std::clamp(x, 0.0, double(image.width() - 1))),
            int(std::clamp(y, 0.0, double(image.height() - 1)))};
}

QPointF ImageToDesktop(QPointF pixel, const QRect& desktop, QSize image)
{
    if (image.isEmpty())
        return desktop.topLeft();
    return {desktop.x() + pixel.x() * desktop.width() / double(image.width()),
            desktop.y() + pixel.y() * desktop.height() / double(image.height())};
}

QRectF ImageRectOf(const QRect& part, const QRect& desktop, QSize image)
{
    if (desktop.isEmpty())
        return {};
    const double sx = image.width() / double(desktop.width()), sy = image.height() / double(desktop.height());
    return {(part.x() - desktop.x()) * sx, (part.y() - desktop.y()) * sy, part.width() * sx,
            part.height() * sy};
}

} // namespace tw
