#include "pickers/TrackBarGeometry.h"

#include <algorithm>

namespace tw {

namespace {

QRect FromEdges(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

QRect TTrackBarGeometry::StripRect() const
{
    const int M = EndMargin();
    const int room = ArrowRoom() + Extra();
    const bool before = Placement == spBefore || Placement == spBoth;
    const bool after = Placement == spAfter || Placement == spBoth;
    if (Layout == lyHorizontal)
        return FromEdges(M, before ? room : 0, Width - M, after ? Height - room : Height);
    return FromEdges(before ? room : 0, M, after ? Width - room : Width, Height - M);
}

int TTrackBarGeometry::PositionOf(int v) const
{
    const int M = EndMargin();
    return std::min(std::max(v - M, 0), Length() - M - 1);
}

int TTrackBarGeometry::ArrowCentre(int arrowOffset) const
{
    const int M = EndMargin();
    if (Layout == lyHorizontal)
        return std::min(std::max(arrowOffset + M, M), Width - M);
    // The new vertical arrow is drawn one pixel higher so its tip meets the strip's row.
    const int c = arrowOffset + M - (NewArrowStyle ? 1 : 0);
    return std::min(std::max(c, M), Height - M - 1);
}

int TTrackBarGeometry::ArrowTip(TSliderPlacement side) const
{
    const int M = EndMargin();
    if (side == spBefore)
        return M;
    return (Layout == lyHorizontal ? Height : Width) - M - 1;
}

QPolygon TTrackBarGeometry::Arrow(TSliderPlacement side, int arrowOffset) const
{
    const int c = ArrowCentre(arrowOffset);
    const int t = ArrowTip(side);
    // Written for a horizontal strip as (along, across); s points away from the strip.
    const int s = side == spBefore ? -1 : 1;
    QPolygon along;
    if (!NewArrowStyle) {
        along << QPoint(c, t) << QPoint(c - 4, t + 6 * s) << QPoint(c + 4, t + 6 * s);
    } else {
        // k: which way along the axis the outline starts from the tip. Only the arrow above a
        // horizontal strip starts toward higher coordinates.
        const int k = Layout == lyHorizontal && side == spBefore ? 1 : -1;
        along << QPoint(c, t) << QPoint(c + 4 * k, t + 4 * s) << QPoint(c + 4 * k, t + 6 * s)
              << QPoint(c + 3 * k, t + 7 * s) << QPoint(c - 3 * k, t + 7 * s) << QPoint(c - 4 * k, t + 6 * s)
              << QPoint(c - 4 * k, t + 4 * s);
    }
    if (Layout == lyHorizontal)
        return along;
    QPolygon turned;
    for (const QPoint& p : along)
        turned << QPoint(p.y(), p.x());
    return turned;
}

} // namespace tw
