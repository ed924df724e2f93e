#pragma once
// The one-pixel 3-D edges of the classic desktop look: a lowered edge is dark on top and left, light on
// bottom and right; a raised one the other way round.
#include <QPainter>
#include <QRect>

namespace tw {

enum class TBevelKind { Lowered, Raised };

inline void DrawBevel(QPainter& p, const QRect& r, TBevelKind kind)
{
    const QColor dark(0xA0, 0xA0, 0xA0), light(0xFF, 0xFF, 0xFF);
    const QColor& topLeft = kind == TBevelKind::Lowered ? dark : light;
    const QColor& bottomRight = kind == TBevelKind::Lowered ? light : dark;
    p.setPen(topLeft);
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(bottomRight);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

} // namespace tw
