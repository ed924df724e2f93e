/*
 * Checks the pixel arithmetic of a track bar without creating a widget: where the colour strip
 * lies, where the arrows are drawn and which position a pointer coordinate gives. Each test builds
 * a geometry from a size, layout, placement and style, then compares its answers with literal
 * pixels. Rectangles and polygons are first turned into plain arrays, so vertex order counts as
 * well as shape. The tests share no state and can run in any order.
 */
#include "pickers/TrackBarGeometry.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace tw {
namespace {

// Rectangles as (left, top, right, bottom) with right and bottom exclusive.
using Edges = std::array<int, 4>;
// QRect::right() is left + width - 1, so the exclusive edges are computed from the width and
// height instead.
Edges EdgesOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

std::vector<std::array<int, 2>> Points(const QPolygon& p)
{
    std::vector<std::array<int, 2>> v;
    for (const QPoint& q : p)
        v.push_back({q.x(), q.y()});
    return v;
}

TTrackBarGeometry Make(int w, int h, TTrackBarLayout layout, TSliderPlacement placement, bool newStyle)
{
    TTrackBarGeometry g;
    g.Width = w;
    g.Height = h;
    g.Layout = layout;
    g.Placement = placement;
    g.NewArrowStyle = newStyle;
    return g;
}

TEST(TrackBarGeometry, StripForEveryLayoutPlacementAndStyle)
{
    // One size, layout and style with the strip expected for each of the three placements. The
    // margin comes off both ends of the long axis; the arrow room comes off the side or sides that
    // carry an arrow, as in 22 - 10 = 12 for spAfter.
    struct Case {
        int w, h;
        TTrackBarLayout layout;
        bool newStyle;
        Edges before, after, both;
    };
    const Case cases[] = {
        // The default horizontal slider: margin 6, arrow room 10.
        {267, 22, lyHorizontal, false, {6, 10, 261, 22}, {6, 0, 261, 12}, {6, 10, 261, 12}},
        // New style: margin 8, room 9 plus 2.
        {267, 22, lyHorizontal, true, {8, 11, 259, 22}, {8, 0, 259, 11}, {8, 11, 259, 11}},
        {26, 143, lyVertical, false, {10, 6, 26, 137}, {0, 6, 16, 137}, {10, 6, 16, 137}},
        // The main window's sliders.
        {26, 143, lyVertical, true, {11, 8, 26, 135}, {0, 8, 15, 135}, {11, 8, 15, 135}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.newStyle ? " new" : " classic"));
        EXPECT_EQ(EdgesOf(Make(c.w, c.h, c.layout, spBefore, c.newStyle).StripRect()), c.before);
        EXPECT_EQ(EdgesOf(Make(c.w, c.h, c.layout, spAfter, c.newStyle).StripRect()), c.after);
        EXPECT_EQ(EdgesOf(Make(c.w, c.h, c.layout, spBoth, c.newStyle).StripRect()), c.both);
    }
}

TEST(TrackBarGeometry, ClassicHorizontalArrowStopsAtTheEnds)
{
    const TTrackBarGeometry g = Make(267, 22, lyHorizontal, spAfter, false);
    using P = std::vector<std::array<int, 2>>;
    // The centre is margin plus offset, 6 + 50 = 56. The two arrows mirror each other across the
    // height of 22: y becomes 21 - y, so tip 15 turns into 6.
    EXPECT_EQ(Points(g.Arrow(spAfter, 50)), (P{{56, 15}, {52, 21}, {60, 21}}));
    EXPECT_EQ(Points(g.Arrow(spBefore, 50)), (P{{56, 6}, {52, 0}, {60, 0}}));
    // 261 is the strip's exclusive right edge, 267 - 6.
    EXPECT_EQ(g.ArrowCentre(1000), 261);
    EXPECT_EQ(g.ArrowCentre(-20), 6);
    EXPECT_EQ(g.ArrowCentre(0), 6);
}

TEST(TrackBarGeometry, NewVerticalArrowOfTheMainWindowSliders)
{
    const TTrackBarGeometry g = Make(26, 143, lyVertical, spAfter, true);
    EXPECT_EQ(g.ArrowTip(spAfter), 17);
    EXPECT_EQ(g.ArrowTip(spBefore), 8);
    // Drawn one pixel higher than the offset, but never above the margin nor below 134.
    EXPECT_EQ(g.ArrowCentre(0), 8);
    EXPECT_EQ(g.ArrowCentre(1), 8);
    // 8 + 50 - 1 = 57; at offset 0 the same sum gives 7, which the margin raises to 8.
    EXPECT_EQ(g.ArrowCentre(50), 57);
    EXPECT_EQ(g.ArrowCentre(127), 134);
    EXPECT_EQ(g.ArrowCentre(1000), 134);
    using P = std::vector<std::array<int, 2>>;
    EXPECT_EQ(Points(g.Arrow(spAfter, 50)),
              (P{{17, 57}, {21, 53}, {23, 53}, {24, 54}, {24, 60}, {23, 61}, {21, 61}}));
    EXPECT_EQ(Points(g.Arrow(spBefore, 50)),
              (P{{8, 57}, {4, 53}, {2, 53}, {1, 54}, {1, 60}, {2, 61}, {4, 61}}));
}

TEST(TrackBarGeometry, OtherArrowShapes)
{
    using P = std::vector<std::array<int, 2>>;
    const TTrackBarGeometry hNew = Make(267, 22, lyHorizontal, spBoth, true);
    EXPECT_EQ(Points(hNew.Arrow(spBefore, 50)),
              (P{{58, 8}, {62, 4}, {62, 2}, {61, 1}, {55, 1}, {54, 2}, {54, 4}}));
    EXPECT_EQ(Points(hNew.Arrow(spAfter, 50)),
              (P{{58, 13}, {54, 17}, {54, 19}, {55, 20}, {61, 20}, {62, 19}, {62, 17}}));
    const TTrackBarGeometry vClassic = Make(26, 143, lyVertical, spBoth, false);
    EXPECT_EQ(Points(vClassic.Arrow(spBefore, 50)), (P{{6, 56}, {0, 52}, {0, 60}}));
    EXPECT_EQ(Points(vClassic.Arrow(spAfter, 50)), (P{{19, 56}, {25, 52}, {25, 60}}));
    // A vertical classic bar stops one pixel earlier than a horizontal one, on the strip's last
    // row, 136.
    EXPECT_EQ(vClassic.ArrowCentre(1000), 143 - 6 - 1);
}

TEST(TrackBarGeometry, PointerPositionIsClampedToTheStrip)
{
    const TTrackBarGeometry h = Make(267, 22, lyHorizontal, spAfter, false);
    struct Case {
        int v, position;
    };
    // The margin is subtracted, 100 - 6 = 94, and the upper limit comes from the bar's last pixel,
    // 266 - 6 = 260. That exceeds the strip's length of 255, so ArrowCentre needs its own limit.
    for (const Case& c :
         {Case{3, 0}, Case{-5, 0}, Case{6, 0}, Case{100, 94}, Case{266, 260}, Case{1000, 260}})
        EXPECT_EQ(h.PositionOf(c.v), c.position) << c.v;
    const TTrackBarGeometry v = Make(26, 143, lyVertical, spAfter, true);
    // Same rule with margin 8: 142 - 8 = 134.
    for (const Case& c : {Case{0, 0}, Case{9, 1}, Case{142, 134}, Case{500, 134}})
        EXPECT_EQ(v.PositionOf(c.v), c.position) << c.v;
}

} // namespace
} // namespace tw
