#pragma once
// Where a trackbar picker puts its strip and arrows, and how a pointer coordinate becomes an arrow
// position. Pure arithmetic, so it is tested without a window.
#include <QPolygon>
#include <QRect>

namespace tw {

enum TTrackBarLayout { lyHorizontal, lyVertical };
enum TSliderPlacement { spBefore, spAfter, spBoth };

// The action codes a trackbar picker hands to PerformAction.
enum class TTrackBarAction {
    taResize,
    taPaint,
    taMouseMove,
    taMouseDown,
    taMouseUp,
    taWheelUp,
    taWheelDown,
    taUp,
    taCtrlUp,
    taDown,
    taCtrlDown,
    taLeft,
    taCtrlLeft,
    taRight,
    taCtrlRight,
    taLayout,
};

struct TTrackBarGeometry {
    int Width = 0;
    int Height = 0;
    TTrackBarLayout Layout = lyHorizontal;
    TSliderPlacement Placement = spAfter;
    bool NewArrowStyle = false;

    // Gap between each end of the control and the strip; also the arrow tip's distance from the edge.
    static constexpr int EndMarginFor(bool newArrowStyle) { return newArrowStyle ? 8 : 6; }
    // Band beside the strip taken by one arrow (the new style needs 2 more, see Extra).
    static constexpr int ArrowRoomFor(bool newArrowStyle) { return newArrowStyle ? 9 : 10; }

    int EndMargin() const { return EndMarginFor(NewArrowStyle); }
    int ArrowRoom() const { return ArrowRoomFor(NewArrowStyle); }
    int Extra() const { return NewArrowStyle ? 2 : 0; }
    // The control's extent along the strip's axis.
    int Length() const { return Layout == lyHorizontal ? Width : Height; }

    // Where the gradient goes; width or height may come out zero or negative on a tiny control.
    QRect StripRect() const;
    // The arrow position of pointer coordinate v (X when horizontal, Y when vertical).
    int PositionOf(int v) const;
    // The arrow centre along the axis for an arrow position, kept inside the control.
    int ArrowCentre(int arrowOffset) const;
    // Across the axis: the tip of the before-side or after-side arrow.
    int ArrowTip(TSliderPlacement side) const;
    // The arrow on one side (spBefore or spAfter) as the polygon to fill and outline.
    QPolygon Arrow(TSliderPlacement side, int arrowOffset) const;
};

} // namespace tw
