#pragma once
// The one-pixel 3-D edges of the classic desktop look: a lowered edge is dark on top and left, light on
// bottom and right; a raised one the other way round. And the frame that marks the keyboard focus.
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

// The keyboard focus: a one-pixel frame of alternating black and white dots just inside r, which shows on
// any colour beneath it.
inline void DrawFocusRect(QPainter& p, const QRect& r)
{
    if (r.width() < 2 || r.height() < 2)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    const QRect frame = r.adjusted(0, 0, -1, -1);
    p.setPen(QPen(Qt::white, 0));
    p.drawRect(frame);
    QPen dots(Qt::black, 0);
    dots.setDashPattern({1, 1});
    p.setPen(dots);
    p.drawRect(frame);
    p.restore();
}

} // namespace tw
