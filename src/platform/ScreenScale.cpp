/*
 * Converts points and rectangles between logical and device coordinates on a desktop whose screens
 * have different scale factors. A screen keeps its top-left corner in both systems and grows from
 * there by its factor, so a conversion first finds the screen in the system the input is in, then
 * scales the offset from that corner. With no screens the input is returned unchanged.
 */
#include "platform/ScreenScale.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// Positions a few millionths short of a whole pixel are that pixel: the round trip through a division
// must not move a point into the pixel before it.
constexpr double kSlack = 1e-6;

double Distance2(QPointF p, const QRectF& r)
{
    // Zero inside the rectangle. The square is enough for comparing: a point 80 to the right and
    // level with the screen gives 6400.
    const double dx = p.x() < r.left() ? r.left() - p.x() : (p.x() >= r.right() ? p.x() - r.right() : 0);
    const double dy = p.y() < r.top() ? r.top() - p.y() : (p.y() >= r.bottom() ? p.y() - r.bottom() : 0);
    return dx * dx + dy * dy;
}

// The screen that holds `p` (half-open on the right and bottom), or the nearest one.
template <typename AreaOf>
const TScreenScale* ScreenAt(QPointF p, const std::vector<TScreenScale>& screens, AreaOf area)
{
    const TScreenScale* best = nullptr;
    double bestDistance = 0;
    for (const TScreenScale& s : screens) {
        const double d = Distance2(p, area(s));
        // The strict comparison keeps the earlier entry when two screens are equally near, so the
        // order of the list decides ties.
        if (!best || d < bestDistance) {
            best = &s;
            bestDistance = d;
        }
    }
    return best;
}

QRectF LogicalArea(const TScreenScale& s) { return QRectF(s.Logical); }
QRectF DeviceArea(const TScreenScale& s) { return QRectF(s.Device()); }

// A factor of zero or less counts as 1, which also keeps the conversions to logical coordinates
// from dividing by zero.
double FactorOf(const TScreenScale& s) { return s.Factor > 0 ? s.Factor : 1.; }

} // namespace

QRect TScreenScale::Device() const
{
    const double f = FactorOf(*this);
    return {Logical.topLeft(),
            QSize(int(std::lround(Logical.width() * f)), int(std::lround(Logical.height() * f)))};
}

QPointF LogicalToDevice(QPointF p, const std::vector<TScreenScale>& screens)
{
    const TScreenScale* s = ScreenAt(p, screens, LogicalArea);
    if (!s)
        return p;
    const QPointF o = s->Logical.topLeft();
    // On a screen starting at x 1920 with factor 1.5, logical 2020 is 100 from the corner and
    // becomes 1920 + 150 = 2070.
    return o + (p - o) * FactorOf(*s);
}

QPointF DeviceToLogical(QPointF p, const std::vector<TScreenScale>& screens)
{
    const TScreenScale* s = ScreenAt(p, screens, DeviceArea);
    if (!s)
        return p;
    const QPointF o = s->Logical.topLeft();
    return o + (p - o) / FactorOf(*s);
}

QRect LogicalToDeviceRect(const QRect& r, const std::vector<TScreenScale>& screens)
{
    // The centre picks one screen for the whole rectangle, so one that spans two screens is scaled
    // by a single factor.
    const TScreenScale* s = ScreenAt(QRectF(r).center(), screens, LogicalArea);
    if (!s)
        return r;
    const double f = FactorOf(*s);
    const QPoint o = s->Logical.topLeft();
    auto map = [f](int v, int origin) { return origin + int(std::lround((v - origin) * f)); };
    // The edges are rounded, not the size, so rectangles that touch still touch afterwards. At
    // 1.5, x 3 with width 3 gives edges 5 and 9, thus width 4, and a neighbour starting at 6
    // begins at 9.
    const int left = map(r.x(), o.x()), top = map(r.y(), o.y());
    return {left, top, map(r.x() + r.width(), o.x()) - left, map(r.y() + r.height(), o.y()) - top};
}

QRect DeviceToLogicalRect(const QRect& r, const std::vector<TScreenScale>& screens)
{
    const TScreenScale* s = ScreenAt(QRectF(r).center(), screens, DeviceArea);
    if (!s)
        return r;
    const double f = FactorOf(*s);
    const QPoint o = s->Logical.topLeft();
    // Rounds outward so that the result covers every device pixel asked for: at 1.5, x 10 with
    // width 5 spans 6.67 to 10 and becomes 6 to 10. The slack keeps a division error from adding a
    // pixel.
    const int left = o.x() + int(std::floor((r.x() - o.x()) / f + kSlack));
    const int top = o.y() + int(std::floor((r.y() - o.y()) / f + kSlack));
    const int right = o.x() + int(std::ceil((r.x() + r.width() - o.x()) / f - kSlack));
    const int bottom = o.y() + int(std::ceil((r.y() + r.height() - o.y()) / f - kSlack));
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

} // namespace tw
