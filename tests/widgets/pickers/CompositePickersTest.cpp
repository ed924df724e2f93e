// The square-and-bar composites: layout, the children kept in step, the cached properties, events passed
// on with the composite as sender, focus, and what a paint shows.
#include "SquareTestSupport.h"

#include "pickers/HColorPicker.h"
#include "pickers/HSColorPicker.h"
#include "pickers/HSLColorPicker.h"
#include "pickers/LColorPicker.h"
#include "pickers/SLColorPicker.h"
#include "pickers/SLHColorPicker.h"
#include "pickers/SquarePlanes.h"
#include "platform/FakePlatform.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace tw {
namespace {

using namespace testing_support;
using Triple3 = std::array<int, 3>;

// Converts the image's QRgb to a TColor, so that a pixel can be compared directly with the cl
// constants and with what SelectedColor returns.
TColor PixelOf(const QImage& image, int x, int y) { return FromQRgb(image.pixel(x, y)); }

// One fixture serves both composites, with T as the widget under test. Platform and Log are
// members, so they outlive the widget, which each test holds in a local pointer and destroys
// first.
template <typename T>
class Composite : public ::testing::Test {
protected:
    // The colour ranges are globals that building a TSLHColorPicker changes and a test may
    // overwrite, so each test sets its starting values here, before any widget exists.
    HSLRanges Ranges{239, 240, 240};
    TFakePlatform Platform;
    EventLog Log;

    // A composite of the mixer pages' size, shown, its events logged.
    std::unique_ptr<T> Make(QSize size = {169, 143})
    {
        // The size is set before the widget is shown, so the first layout a test sees is already
        // the one for that size. The OnChange handler captures the fixture and records its sender,
        // which lets a test tell the composite from one of its children.
        auto w = std::make_unique<T>();
        w->resize(size);
        w->SetPointer(&Platform);
        Log.Attach(*w);
        w->OnChange = [this](QObject* s) {
            ++Log.Changes;
            Log.LastSender = s;
        };
        return Shown(std::move(w));
    }
};

using HSL = Composite<THSLColorPicker>;
using SLH = Composite<TSLHColorPicker>;

TEST_F(HSL, BuildsAndLaysOutItsChildren)
{
    THSLColorPicker fresh;
    EXPECT_EQ(fresh.size(), QSize(297, 271));
    EXPECT_EQ(fresh.HSSquare().geometry(), QRect(0, 8, 255, 255));
    EXPECT_EQ(fresh.LBar().geometry(), QRect(257, 0, 26, 271));
    EXPECT_EQ(fresh.SelectedColor(), clRed);
    EXPECT_EQ(fresh.Luminance(), 120);

    auto w = Make();
    ASSERT_TRUE(w);
    // Both sizes follow the same arithmetic. The square's side is the height less 16, 143 - 16 =
    // 127 here and 271 - 16 = 255 above, and it sits 8 pixels down. The bar starts 2 pixels to its
    // right, at 129 or 257, and takes the full height.
    EXPECT_EQ(w->HSSquare().geometry(), QRect(0, 8, 127, 127));
    EXPECT_EQ(w->LBar().geometry(), QRect(129, 0, 26, 143));
    EXPECT_EQ(w->LBar().Layout(), lyVertical);
    EXPECT_TRUE(w->LBar().NewArrowStyle());
    EXPECT_EQ(w->LBar().ArrowPlacement(), spAfter);
    EXPECT_EQ(w->HSSquare().HintFormat(), "H: %h S: %s\rHex: %hex");
    EXPECT_EQ(w->LBar().HintFormat(), "Luminance: %l");
    w->SetHSPickerHintFormat(QStringLiteral("%h"));
    w->SetLPickerHintFormat(QStringLiteral("L %l"));
    w->SetLPickerCursor(crHandPoint);
    EXPECT_EQ(w->HSSquare().HintFormat(), "%h");
    EXPECT_EQ(w->LBar().HintFormat(), "L %l");
    EXPECT_EQ(w->LBar().cursor().shape(), Qt::PointingHandCursor);
    // The default cursor has to take the bar's own cursor away, not set an arrow: with
    // WA_SetCursor off, Qt shows the parent's cursor over the bar.
    w->SetLPickerCursor(crDefault);
    EXPECT_FALSE(w->LBar().testAttribute(Qt::WA_SetCursor));
}

TEST_F(HSL, SelectedColorRoundTripsThroughTheBar)
{
    auto w = Make();
    ASSERT_TRUE(w);
    struct Case {
        TColor c;
        Triple3 hsl;
    };
    // The second colour is what hue 80 stands for, not pure green. Green at 120 degrees is 79.7 on
    // a scale of 239 and rounds to 80, and 80 is 120.5 degrees, which carries about 2 of blue.
    const Case cases[] = {
        {clRed, {0, 240, 120}},
        {RGB(0, 255, 2), {80, 240, 120}},
        {ColorFromHSL(200, 100, 60), {200, 100, 60}},
        {clWhite, {0, 0, 240}},
    };
    for (const Case& c : cases) {
        w->SetSelectedColor(c.c);
        // The square passes its values on when it paints, so pending events must run before the
        // children are compared.
        Flush();
        SCOPED_TRACE(testing::Message() << std::hex << c.c);
        EXPECT_EQ(w->SelectedColor(), c.c);
        EXPECT_EQ(w->HSSquare().SelectedColor(), c.c);
        EXPECT_EQ((Triple3{w->Hue(), w->Saturation(), w->Luminance()}), c.hsl);
        EXPECT_EQ((Triple3{w->Red(), w->Green(), w->Blue()}),
                  (Triple3{RedByte(c.c), GreenByte(c.c), BlueByte(c.c)}));
        EXPECT_EQ(Log.LastSender, w.get());
    }
    // At the ranges of the Hue page the composite keeps its own units: every hue has its place, and a
    // colour its whole units only come near is given back as it was given.
    HueRange = 360;
    // In these ranges fuchsia would be hue 300 with saturation 255, so the 199 and 240 expected
    // below can only come from the composite's own units. Fuchsia is also inexact in them: 300 /
    // 360 * 239 = 199.17 is cut to 199, which by the HSL formula gives red 254 instead of 255.
    SaturationRange = LuminanceRange = 255;
    struct Kept {
        TColor c;
        Triple3 hsl;
    };
    for (const Kept& k : {Kept{clFuchsia, {199, 240, 120}}, Kept{clBlue, {159, 240, 120}},
                          Kept{RGB(255, 128, 192), {219, 240, 180}}}) {
        w->SetSelectedColor(k.c);
        Flush();
        SCOPED_TRACE(testing::Message() << std::hex << k.c);
        EXPECT_EQ((Triple3{w->LBar().Hue(), w->LBar().Saturation(), w->LBar().Luminance()}), k.hsl);
        EXPECT_EQ(w->SelectedColor(), k.c);
        EXPECT_EQ((Triple3{w->Red(), w->Green(), w->Blue()}),
                  (Triple3{RedByte(k.c), GreenByte(k.c), BlueByte(k.c)}));
        // The marker stays on the square, in the column of the hue.
        EXPECT_EQ(w->HSSquare().LastMarker(), HSMarkerOf(k.hsl[0], k.hsl[1], 127, 127));
    }
    // The square's plane runs through the whole circle: magenta towards its right end.
    const TColor magentaColumn = PixelOf(w->HSSquare().Plane(), 199, 0);
    // Column 199 of the plane is hue 199 and row 0 is full saturation, so the pixel is magenta to
    // within a level or two. The limits of 240 and 15 leave room for rounding.
    EXPECT_GT(RedByte(magentaColumn), 240);
    EXPECT_GT(BlueByte(magentaColumn), 240);
    EXPECT_LT(GreenByte(magentaColumn), 15);
}

TEST_F(HSL, ChildrenFollowEachOther)
{
    auto w = Make();
    ASSERT_TRUE(w);
    // A pick on the square gives the bar its hue and saturation once the square has painted.
    Click(w->HSSquare(), {126, 0});
    Flush();
    EXPECT_EQ(w->LBar().Hue(), w->HSSquare().HueValue());
    EXPECT_EQ(w->LBar().Saturation(), w->HSSquare().SaturationValue());
    // The square is 127 pixels wide, so its last column is 126, and 126 * 240 / 127 = 238.1. A
    // click can therefore reach hue 238 here, but not 239.
    EXPECT_EQ(w->LBar().Hue(), 238);
    EXPECT_EQ(w->SelectedColor(), w->LBar().SelectedColor());

    // The bar's luminance is the composite's and the square's hint luminance.
    const int changes = Log.Changes;
    w->SetLuminance(60);
    // Unlike a pick on the square, a luminance written to the composite reaches both children at
    // once, with no paint in between.
    EXPECT_EQ(w->LBar().Luminance(), 60);
    EXPECT_EQ(w->HSSquare().HintLuminance(), 60);
    EXPECT_EQ(w->SelectedColor(), ColorFromHSL(238, 240, 60));
    // The call updates the bar, the square and the cached colour, yet the owner must hear of it
    // once.
    EXPECT_EQ(Log.Changes, changes + 1);
}

TEST_F(HSL, LuminanceKeepsAValueTheBarClamps)
{
    auto w = Make();
    ASSERT_TRUE(w);
    w->SetLuminance(240);
    // Counted after the first write, because going from 120 to 240 does move the bar and raises
    // OnChange.
    const int changes = Log.Changes;
    w->SetLuminance(241);
    // The composite caches the number it was given while the bar stops at 240. As notification
    // depends on the bar moving, neither 241 nor the return to 240 is announced.
    EXPECT_EQ(w->Luminance(), 241);
    EXPECT_EQ(w->LBar().Luminance(), 240);
    w->SetLuminance(240);
    EXPECT_EQ(w->Luminance(), 240);
    EXPECT_EQ(Log.Changes, changes) << "the bar did not change";
}

TEST_F(HSL, EventsArePassedOnWithTheCompositeAsSender)
{
    auto w = Make();
    ASSERT_TRUE(w);
    Press(w->HSSquare(), {5, 6});
    EXPECT_EQ(Log.MouseDowns, 1);
    EXPECT_EQ(Log.LastSender, w.get());
    // In the composite's coordinates this point would be (5, 14), since the square starts 8 pixels
    // down. Owners must not take these positions as relative to the sender.
    EXPECT_EQ(Log.LastMouse, QPoint(5, 6)) << "the square's own coordinates";
    Release(w->HSSquare(), {7, 8});
    EXPECT_EQ(Log.MouseUps, 1);
    EXPECT_EQ(Log.LastMouse, QPoint(7, 8));

    // KeyPress returns whether the key was accepted. A vertical bar uses Up itself, but leaves
    // Left to the window.
    EXPECT_TRUE(KeyPress(w->LBar(), Qt::Key_Up));
    EXPECT_EQ(Log.KeyDowns, 1);
    EXPECT_EQ(Log.LastKey, VK_UP);
    EXPECT_EQ(Log.LastSender, w.get());
    // The key travels by reference: an owner that consumes Left keeps it from the window.
    EXPECT_FALSE(KeyPress(w->LBar(), Qt::Key_Left));
    // The log's handler now writes 0 into the key, which marks it as consumed, so the Left that
    // was refused just before is accepted.
    Log.ReplaceKey = 0;
    EXPECT_TRUE(KeyPress(w->LBar(), Qt::Key_Left));
}

TEST_F(HSL, WheelOverTheBarOnlyReachesTheOwner)
{
    auto w = Make();
    ASSERT_TRUE(w);
    // A large increment makes any step by the wheel obvious. The two turns below differ in size,
    // one notch against two, so steps could not cancel out and hide.
    w->SetLuminanceIncrement(5);
    const int lum = w->LBar().Luminance();
    const int changes = Log.Changes;
    Wheel(w->LBar(), 120);
    Wheel(w->LBar(), -240);
    EXPECT_EQ(w->LBar().Luminance(), lum);
    EXPECT_EQ(Log.Changes, changes);

    QObject* sender = nullptr;
    int delta = 0;
    w->OnMouseWheel = [&](QObject* s, TShiftState, int d, QPoint, bool& handled) {
        sender = s;
        delta = d;
        handled = true;
    };
    EXPECT_TRUE(Wheel(w->LBar(), -120));
    EXPECT_EQ(sender, w.get());
    EXPECT_EQ(delta, -120);
    // Cleared so that the handler for upward turns is the one that answers. It adds to the count
    // only when the sender is the composite.
    w->OnMouseWheel = nullptr;
    int ups = 0;
    w->OnMouseWheelUp = [&](QObject* s, TShiftState, QPoint, bool& handled) {
        ups += s == w.get();
        handled = true;
    };
    EXPECT_TRUE(Wheel(w->LBar(), 120));
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(w->LBar().Luminance(), lum);

    // The increment reaches the bar's keys.
    KeyPress(w->LBar(), Qt::Key_Up);
    EXPECT_EQ(w->LBar().Luminance(), lum + 5);
}

TEST_F(SLH, BuildsSetsTheRangesAndLaysOut)
{
    {
        TSLHColorPicker fresh;
        // Building this composite replaces the 239, 240, 240 set by the fixture, and later
        // conversions that read the globals use the new ranges.
        EXPECT_EQ((Triple3{HueRange, SaturationRange, LuminanceRange}), (Triple3{360, 255, 255}));
        EXPECT_EQ(fresh.HBar().geometry(), QRect(257, 0, 26, 271));
        EXPECT_EQ(fresh.SLSquare().SelectedColor(), clRed);
        EXPECT_EQ(fresh.SelectedColor(), clRed);
        // Luminance here is the value of HSV, the largest channel: red gives 255, where HSL
        // lightness would be about half the range.
        EXPECT_EQ((Triple3{fresh.Hue(), fresh.Saturation(), fresh.Luminance()}), (Triple3{0, 255, 255}));
    }
    auto w = Make();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->SLSquare().geometry(), QRect(0, 8, 127, 127));
    EXPECT_EQ(w->HBar().geometry(), QRect(129, 0, 26, 143));
    EXPECT_EQ(w->HBar().Layout(), lyVertical);
    EXPECT_TRUE(w->HBar().NewArrowStyle());
    EXPECT_EQ(w->SLSquare().HintFormat(), "S: %s L: %l\rHex: %hex");
    EXPECT_EQ(w->HBar().HintFormat(), "Hue: %h");
}

TEST_F(SLH, SelectedColorEndsAsTheSquaresColour)
{
    auto w = Make();
    ASSERT_TRUE(w);
    struct Case {
        TColor c, back;
        int hue;
    };
    // Colours pass through whole hue, saturation and value, so some come back changed. For (64,
    // 32, 16) the saturation is 48 / 64 * 255 = 191.25, kept as 191, and the two lower channels
    // return one higher. Fuchsia and white have the exact saturations 255 and 0 and survive.
    const Case cases[] = {
        {clFuchsia, clFuchsia, 300},
        {clWhite, clWhite, 0},
        {RGB(64, 32, 16), RGB(64, 33, 17), 20},
        {RGB(10, 200, 30), RGB(11, 200, 30), 126},
    };
    for (const Case& c : cases) {
        w->SetSelectedColor(c.c);
        SCOPED_TRACE(testing::Message() << std::hex << c.c);
        EXPECT_EQ(w->SelectedColor(), c.back);
        EXPECT_EQ(w->SelectedColor(), w->SLSquare().SelectedColor());
        EXPECT_EQ(w->SLSquare().Hue(), c.hue);
        EXPECT_EQ(w->HBar().Hue(), c.hue);
        EXPECT_EQ(w->Hue(), c.hue);
        EXPECT_EQ(Log.LastSender, w.get());
    }
}

TEST_F(SLH, ARedWhoseHueRoundsTo360IsRedAt0AsOnTheSlidersPage)
{
    auto w = Make();
    ASSERT_TRUE(w);
    THColorPicker sliders;
    // By the hue formula (255, 0, 1) lies at 359.76 degrees and (200, 0, 1) at 359.7. Both round
    // to 360, which has to become 0, or the marker would jump to the far end of the bar for a
    // colour that is almost pure red.
    for (const TColor red : {RGB(255, 0, 1), RGB(200, 0, 1), clRed}) {
        SCOPED_TRACE(testing::Message() << std::hex << red);
        w->SetSelectedColor(red);
        sliders.SetSelectedColor(red);
        EXPECT_EQ(w->HBar().Hue(), 0);
        EXPECT_EQ(sliders.Hue(), 0);
        EXPECT_EQ(w->SelectedColor(), w->SLSquare().SelectedColor());
    }
}

TEST_F(SLH, HueKeepsAValueTheChildrenClamp)
{
    auto w = Make();
    ASSERT_TRUE(w);
    w->SetHue(-1);
    // As with luminance in the other composite, the cached hue is the number written, while both
    // children clamp it to 0.
    EXPECT_EQ(w->Hue(), -1);
    EXPECT_EQ(w->SLSquare().Hue(), 0);
    EXPECT_EQ(w->HBar().Hue(), 0);
    const int builds = w->SLSquare().PlaneBuilds();
    w->SetHue(200);
    EXPECT_EQ(w->SLSquare().Hue(), 200);
    EXPECT_EQ(w->HBar().Hue(), 200);
    // The square's plane depends on the hue, so a new hue needs one rebuild. A second would mean
    // that the bar and the composite had each set it.
    EXPECT_EQ(w->SLSquare().PlaneBuilds(), builds + 1);
    EXPECT_EQ(w->SelectedColor(), w->SLSquare().SelectedColor());
}

TEST_F(SLH, TheSquareFollowsTheBar)
{
    auto w = Make();
    ASSERT_TRUE(w);
    w->SetSelectedColor(clRed);
    EXPECT_TRUE(KeyPress(w->HBar(), Qt::Key_Down, Qt::ControlModifier)); // hue 360
    // The bar can reach 360 although a colour written to the composite never shows there. Down
    // raises the hue on this bar, so Up then steps back to 359.
    EXPECT_EQ(w->SLSquare().Hue(), 360);
    KeyPress(w->HBar(), Qt::Key_Up);
    EXPECT_EQ(w->SLSquare().Hue(), 359);
    EXPECT_EQ(w->Hue(), 359);
    EXPECT_EQ(w->SelectedColor(), w->SLSquare().SelectedColor());
    EXPECT_EQ(Log.KeyDowns, 2);
    EXPECT_EQ(Log.LastSender, w.get());

    // A pick on the square changes the colour, the hue stays.
    Click(w->SLSquare(), {0, 0});
    EXPECT_EQ(w->SelectedColor(), clWhite);
    // White has no hue of its own and would convert to 0, so this holds only because the hue is
    // kept apart from the colour.
    EXPECT_EQ(w->Hue(), 359);
    EXPECT_EQ(Log.MouseDowns, 1);
    // No wheel handler on the composite: the bar's wheel does nothing.
    Wheel(w->HBar(), 120);
    EXPECT_EQ(w->HBar().Hue(), 359);
}

TEST(CompositeFocus, TabGivesTheFocusToTheFirstChild)
{
    const HSLRanges ranges(239, 240, 240);
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* hsl = new THSLColorPicker(&form);
    auto* slh = new TSLHColorPicker(&form);
    edit->setGeometry(0, 0, 50, 20);
    hsl->setGeometry(0, 30, 169, 143);
    slh->setGeometry(200, 30, 169, 143);
    form.resize(400, 200);
    form.show();
    form.activateWindow();
    // Qt reports no focus widget while the window is inactive, so the checks below would mean
    // nothing without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &hsl->HSSquare());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &hsl->LBar());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // In this composite the bar comes before the square in the tab order, the reverse of the other
    // one.
    EXPECT_EQ(QApplication::focusWidget(), &slh->HBar());
    // The bar already holds the focus, so it is moved away first. Otherwise the last check would
    // pass even if setFocus on the composite did nothing.
    edit->setFocus();
    slh->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), &slh->HBar());
}

TEST_F(HSL, PaintShowsBackgroundSquareAndMarker)
{
    auto w = Make();
    ASSERT_TRUE(w);
    w->SetSelectedColor(ColorFromHSL(120, 120, 120));
    Flush();
    const QPoint m = w->HSSquare().Marker();
    // Hue 120 of about 240 across 127 pixels is 63.5, rounded to 64, and half saturation gives the
    // same distance from the top.
    EXPECT_EQ(m, QPoint(64, 64));
    const QImage shot = w->grab().toImage();
    const QImage plane = StretchHSPlane(w->HSSquare().Plane(), {127, 127});
    // Square coordinates become composite coordinates by adding the 8 pixels above the square. In
    // the same way row 130 below is row 122 of the plane.
    const QPoint at = m + QPoint(0, 8);
    // The bar ends at 129 + 26 = 155, so x = 160 lies in the margin.
    EXPECT_EQ(PixelOf(shot, 160, 70), w->Color()) << "background right of the bar";
    EXPECT_EQ(PixelOf(shot, 60, 3), w->Color()) << "background above the square";
    EXPECT_EQ(PixelOf(shot, at.x(), at.y()), PixelOf(plane, m.x(), m.y())) << "open centre";
    EXPECT_EQ(PixelOf(shot, 3, 130), PixelOf(plane, 3, 122));
    EXPECT_EQ(PixelOf(shot, 129 + 5, 70), PixelOf(w->LBar().grab().toImage(), 5, 70)) << "the bar";
    // The marker's cross is black while the square has the focus, white otherwise.
    ASSERT_TRUE(w->HSSquare().hasFocus());
    EXPECT_EQ(PixelOf(shot, at.x() - 8, at.y()), clBlack);
    w->HSSquare().clearFocus();
    // The first shot is a copy taken with the focus on, so the change of colour needs a new one.
    const QImage unfocused = w->grab().toImage();
    EXPECT_EQ(PixelOf(unfocused, at.x() - 8, at.y()), clWhite);
    EXPECT_EQ(PixelOf(unfocused, at.x() + 6, at.y() - 1), clWhite);
    EXPECT_EQ(PixelOf(unfocused, at.x() - 1, at.y() + 7), clWhite);
    EXPECT_EQ(PixelOf(unfocused, at.x() - 1, at.y() + 2), PixelOf(plane, m.x() - 1, m.y() + 2))
        << "between arms";
}

TEST_F(SLH, PaintShowsBackgroundSquareAndMarker)
{
    auto w = Make();
    ASSERT_TRUE(w);
    w->SetSelectedColor(RGB(100, 50, 50)); // hue 0, saturation 128, value 100: a dark colour
    const QPoint m = w->SLSquare().Marker();
    // Saturation 128 of 255 across 127 pixels gives 64. Value runs downwards from 255, so 155 /
    // 255 * 127 = 77.
    EXPECT_EQ(m, QPoint(64, 77));
    const QImage shot = w->grab().toImage();
    const QPoint at = m + QPoint(0, 8);
    EXPECT_EQ(PixelOf(shot, 160, 70), w->Color());
    // The 256-pixel plane sampled into 127: each corner shows a neighbour of the plane's corner.
    const auto near = [&](QPoint p, Triple3 rgb) {
        const TColor c = PixelOf(shot, p.x(), p.y());
        const Triple3 got{RedByte(c), GreenByte(c), BlueByte(c)};
        // One pixel on screen covers about two of the plane, 256 / 127, so a corner may be a level
        // or so off. On failure the message shows the channels that were found.
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i] - rgb[i]) > 2)
                return testing::AssertionFailure() << got[0] << "," << got[1] << "," << got[2];
        return testing::AssertionSuccess();
    };
    EXPECT_TRUE(near({0, 8}, {255, 255, 255})) << "top left: white";
    EXPECT_TRUE(near({126, 8}, {255, 0, 0})) << "top right: the pure hue";
    // Row 134 is the square's last, 8 + 126, where the value is near 0 and the column no longer
    // matters.
    EXPECT_TRUE(near({60, 134}, {0, 0, 0})) << "bottom row: black";
    EXPECT_EQ(PixelOf(shot, at.x() - 5, at.y()), clWhite) << "ring";
    EXPECT_EQ(PixelOf(shot, at.x(), at.y() - 5), clWhite);
}

} // namespace
} // namespace tw
