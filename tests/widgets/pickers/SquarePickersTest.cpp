// The hue/saturation and saturation/brightness squares: planes, selection by colour, mouse and keys,
// hints and when they notify.
#include "SquareTestSupport.h"

#include "pickers/HSColorPicker.h"
#include "pickers/SLColorPicker.h"
#include "pickers/SquarePlanes.h"
#include "platform/FakePlatform.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

using namespace testing_support;
using Triple3 = std::array<int, 3>;

// Drives the two colour squares with colours, mouse events and keys, and compares marker,
// component values, painted pixels and notifications. THSColorPicker takes its values from the
// selected colour, keeps its own units and fires OnChange from painting; TSLColorPicker keeps its
// components, works in HSV behind a property called Luminance and fires at once. The helper here
// converts with the program-wide HSL ranges, so its result for one colour changes when they do.
// Each fixture sets those ranges and gives its squares a fake platform that records how the
// pointer is confined.
Triple3 HSL(TColor c)
{
    int h, s, l;
    HSLFromColor(c, h, s, l);
    return {h, s, l};
}

// Puts plane pixels and screenshot pixels into the TColor form that SelectedColor returns, so the
// two compare directly. The point must lie inside the image.
TColor PixelOf(const QImage& image, int x, int y) { return FromQRgb(image.pixel(x, y)); }

// GoogleTest builds a new fixture for each test, so ranges changed by one test are set to 239, 240
// and 240 again for the next. The squares are locals of the test bodies and are destroyed before
// Platform, whose address they were given.
class HSSquare : public ::testing::Test {
protected:
    HSLRanges Ranges{239, 240, 240};
    TFakePlatform Platform;

    std::unique_ptr<Probe<THSColorPicker>> Make(QSize size = {239, 240})
    {
        // The default size matches the plane, one pixel for each hue column and saturation row, so
        // marker coordinates can be read as plane coordinates. The result is null if the window
        // does not become ready, so callers assert on it first.
        auto w = std::make_unique<Probe<THSColorPicker>>();
        w->resize(size);
        w->SetPointer(&Platform);
        return Shown(std::move(w));
    }
};

TEST_F(HSSquare, SelectedColorSetsHueSaturationAndMarker)
{
    auto w = Make();
    ASSERT_TRUE(w);
    w->SetSelectedColor(clRed);
    EXPECT_EQ(w->SelectedColor(), clRed);
    EXPECT_EQ(w->HueValue(), 0);
    EXPECT_EQ(w->SaturationValue(), 240);
    // The marker's x is the hue and its y is 240 minus the saturation, so pure red sits in the top
    // left corner. The colour (120, 120, 120) below lands at (120, 120) by the same rule.
    EXPECT_EQ(w->Marker(), QPoint(0, 0));

    w->SetSelectedColor(ColorFromHSL(120, 120, 120));
    EXPECT_EQ(w->Marker(), QPoint(120, 120));
    // LastMarker catches up when the control paints, so it is read after Flush, while Marker is
    // current straight after the write.
    Flush();
    EXPECT_EQ(w->LastMarker(), QPoint(120, 120));

    // The ranges a saturation/brightness square sets do not reach this square: red keeps saturation 240
    // and fuchsia a hue inside the square.
    HueRange = 360;
    SaturationRange = LuminanceRange = 255;
    w->SetSelectedColor(clRed);
    EXPECT_EQ(w->SaturationValue(), 240);
    EXPECT_EQ(w->Marker(), QPoint(0, 0));
    w->SetSelectedColor(clFuchsia);
    // Fuchsia is at 300 of 360 degrees, and 300 / 360 * 239 is 199.2. In units of 360 the marker
    // would fall at 300, outside a square 239 pixels wide.
    EXPECT_EQ(w->HueValue(), 199);
    EXPECT_EQ(w->Marker(), QPoint(199, 0));
    Flush();
    EXPECT_EQ(w->LastMarker(), QPoint(199, 0));
}

TEST_F(HSSquare, HueAndSaturationValuesClampAndRoundTrip)
{
    auto w = Make();
    ASSERT_TRUE(w);
    w->SetSaturationValue(300);
    EXPECT_EQ(w->SelectedColor(), ColorFromHSL(0, 240, 120));
    EXPECT_EQ(w->SaturationValue(), 240);
    w->SetSaturationValue(-5);
    // Luminance 120 of 240 is one half, which without any saturation is the grey 128.
    EXPECT_EQ(w->SelectedColor(), RGB(128, 128, 128)); // always at luminance 120
    EXPECT_EQ(w->SaturationValue(), 0);
    // Saturation has to come back before the hue tests: in a grey the hue makes no difference to
    // the colour, so it could not be read back from it.
    w->SetSaturationValue(240);
    // Hue 240 is taken as 239, which is red again, and red's hue reads back as 0.
    w->SetHueValue(240);
    EXPECT_EQ(w->SelectedColor(), ColorFromHSL(239, 240, 120));
    EXPECT_EQ(w->HueValue(), 0);
    w->SetHueValue(80);
    EXPECT_EQ(w->SelectedColor(), RGB(0, 255, 2));
    // The colour (0, 255, 2) lies at about 120.5 degrees, and 120.5 / 360 * 239 rounds to 80
    // again, so this hue survives the trip through the colour.
    EXPECT_EQ(w->HueValue(), 80);
}

TEST_F(HSSquare, MouseSelectsWhatIsPaintedAtTheCornersOfAStretchedSquare)
{
    auto w = Make({127, 127});
    ASSERT_TRUE(w);
    // Expected colours are read from the unscaled plane, 239 by 240 pixels, while the control
    // shows it on 127 by 127.
    const QImage& plane = w->Plane();
    struct Case {
        QPoint at, inPlane;
    };
    // The control's last pixel has to reach the plane's last one: 126 goes to column 238 and row
    // 239. Plain scaling by 239 / 127 would end at column 237 and never select the edge.
    const Case corners[] = {
        {{0, 0}, {0, 0}}, {{126, 0}, {238, 0}}, {{0, 126}, {0, 239}}, {{126, 126}, {238, 239}}};
    for (const Case& c : corners) {
        Click(*w, c.at);
        EXPECT_EQ(w->SelectedColor(), PixelOf(plane, c.inPlane.x(), c.inPlane.y()))
            << c.at.x() << "," << c.at.y();
        Flush();
        EXPECT_EQ(w->LastMarker(), c.at);
        // The values come from the painted colour, not from the point.
        EXPECT_EQ((Triple3{w->HueValue(), w->SaturationValue(), 0}),
                  (Triple3{HSL(w->SelectedColor())[0], HSL(w->SelectedColor())[1], 0}));
    }
    // Each left press confined the pointer to the control; the release let it go.
    ASSERT_EQ(Platform.Clips.size(), 4u);
    // The confining rectangle is in screen coordinates, hence mapToGlobal, and covers the whole
    // control.
    EXPECT_EQ(Platform.Clips.back(), QRect(w->mapToGlobal(QPoint(0, 0)), QSize(127, 127)));
    EXPECT_FALSE(Platform.Clipped);

    // A drag follows the pointer; a right press does not confine.
    Press(*w, {10, 10});
    DragTo(*w, {60, 30});
    Flush();
    // What the screen shows at the point, in the open centre of the marker.
    EXPECT_EQ(w->SelectedColor(), PixelOf(w->grab().toImage(), 60, 30));
    Release(*w, {60, 30});
    // The count is taken after the drag, whose left press added a clip of its own, so that the
    // right press is judged alone.
    const size_t clips = Platform.Clips.size();
    Press(*w, {20, 20}, Qt::RightButton);
    EXPECT_EQ(Platform.Clips.size(), clips);
    Release(*w, {20, 20}, Qt::RightButton);
}

TEST_F(HSSquare, ArrowKeysStepFromTheLastMarkerAndStayInside)
{
    auto w = Make();
    ASSERT_TRUE(w);
    EventLog log;
    log.Attach(*w);
    const QImage& plane = w->Plane();
    // Red puts the marker at (0, 0), and Flush paints it there, so the first step has a known
    // starting point.
    w->SetSelectedColor(clRed);
    Flush();
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        QPoint to;
    };
    // Ten-pixel steps left and up land where the last marker's arms were painted: the colour taken is
    // still the plane's.
    const Step steps[] = {
        {Qt::Key_Left, Qt::NoModifier, {0, 0}},        {Qt::Key_Up, Qt::NoModifier, {0, 0}},
        {Qt::Key_Right, Qt::ControlModifier, {10, 0}}, {Qt::Key_Down, Qt::ControlModifier, {10, 10}},
        {Qt::Key_Left, Qt::ControlModifier, {0, 10}},  {Qt::Key_Right, Qt::NoModifier, {1, 10}},
        {Qt::Key_Up, Qt::ControlModifier, {1, 0}},
    };
    int presses = 0;
    for (const Step& s : steps) {
        EXPECT_TRUE(KeyPress(*w, s.key, s.mods)) << "arrows are the control's own";
        ++presses;
        EXPECT_EQ(w->Marker(), s.to);
        EXPECT_EQ(w->SelectedColor(), PixelOf(plane, s.to.x(), s.to.y())) << s.to.x() << "," << s.to.y();
        // Painting after each key brings the last marker up to date before the next step is taken
        // from it.
        Flush();
    }
    // The owner hears of all the presses, including the first two, which leave the marker in its
    // corner.
    EXPECT_EQ(log.KeyDowns, presses);
    EXPECT_EQ(log.LastSender, w.get());

    // The bottom right pixel is the opposite limit: neither ten pixels down nor one to the right
    // may leave the square.
    Click(*w, {238, 239});
    Flush();
    KeyPress(*w, Qt::Key_Down, Qt::ControlModifier);
    KeyPress(*w, Qt::Key_Right);
    EXPECT_EQ(w->Marker(), QPoint(238, 239));
    EXPECT_EQ(w->SelectedColor(), PixelOf(plane, 238, 239));
}

TEST_F(HSSquare, ChangeFiresOncePerPaintAndNeverDirectly)
{
    auto w = Make();
    ASSERT_TRUE(w);
    int changes = 0;
    w->OnChange = [&](QObject* s) {
        EXPECT_EQ(s, w.get());
        ++changes;
    };
    w->SetSelectedColor(clLime);
    w->SetHueValue(10);
    w->SetSaturationValue(100);
    Click(*w, {5, 5});
    KeyPress(*w, Qt::Key_Right);
    // Three setters, a click and a key have all changed the colour by now, but no paint has run
    // yet.
    EXPECT_EQ(changes, 0);
    w->repaint();
    w->repaint();
    // repaint paints at once and each paint fires once. The five changes before the first paint
    // collapse into one call, and the second paint fires although nothing changed in between.
    EXPECT_EQ(changes, 2);
    // The handler sees the values of the colour being painted.
    w->OnChange = [&](QObject*) { changes = w->HueValue(); };
    w->SetSelectedColor(ColorFromHSL(100, 200, 120));
    w->repaint();
    // The variable now carries the hue read inside the handler, no longer a count.
    EXPECT_EQ(changes, 100);
}

TEST_F(HSSquare, HoverAndHint)
{
    auto w = Make();
    ASSERT_TRUE(w);
    w->SetHint(QStringLiteral("plain"));
    THintInfo info;
    info.HintStr = QStringLiteral("plain");
    EXPECT_EQ(w->HoverColor(), clNone);
    EXPECT_TRUE(w->DoHintShow(info));
    EXPECT_EQ(info.HintStr, "plain") << "no hover colour: the standard hint";

    HoverTo(*w, {0, 0});
    EXPECT_EQ(w->HoverColor(), clRed);
    EXPECT_EQ(w->HintText(), "H: 0 S: 240\rHex: FF0000");
    w->SetHintLuminance(60);
    // %hex begins with the same two characters as %h, so it has to be replaced first; otherwise
    // the text would start with the hue followed by "ex".
    w->SetHintFormat(QStringLiteral("%hex %h/%s %h"));
    // The hex part is worked out at the hint luminance, not at the painted 120: red at 60 of 240
    // is half as bright, which gives 80 in the red byte. Hue and saturation are not affected.
    EXPECT_EQ(w->HintText(), "800000 0/240 0");
    info = THintInfo{};
    EXPECT_TRUE(w->DoHintShow(info));
    EXPECT_EQ(info.HintStr, "800000 0/240 0");
    EXPECT_EQ(info.ReshowTimeout, 1);
    EXPECT_EQ(info.HideTimeout, 5000);
    w->SetShowHint(false);
    EXPECT_FALSE(w->DoHintShow(info));
    w->SetShowHint(true);

    HoverTo(*w, {-3, 4}); // a move reported outside, as while a button is held
    EXPECT_EQ(w->HoverColor(), clNone);
    // Puts a hover colour back, so that leaving the control has something to clear.
    HoverTo(*w, {100, 100});
    EXPECT_NE(w->HoverColor(), clNone);
    Leave(*w);
    EXPECT_EQ(w->HoverColor(), clNone);
}

TEST_F(HSSquare, PlaneIsBuiltOnceAndInItsOwnUnitsWhateverTheRanges)
{
    // Make is not used because the ranges have to change after construction but before the window
    // exists and the plane is built.
    auto w = std::make_unique<THSColorPicker>();
    EXPECT_FALSE(w->HandleAllocated());
    HueRange = 360;
    SaturationRange = LuminanceRange = 255;
    w = Shown(std::move(w));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->PlaneBuilds(), 1);
    EXPECT_EQ(PixelOf(w->Plane(), 0, 0), clRed);
    // Column 80 is hue 80 of 239, almost pure green. Read as 80 of 360 degrees it would be a
    // yellow-green, (170, 255, 0).
    EXPECT_EQ(PixelOf(w->Plane(), 80, 0), RGB(0, 255, 2));
    // A new size only stretches the existing plane and a new colour only moves the marker, so
    // neither may cost a build.
    w->resize(100, 50);
    w->SetSelectedColor(clBlue);
    w->repaint();
    EXPECT_EQ(w->PlaneBuilds(), 1);
}

// Constructing a TSLColorPicker changes the program-wide ranges, so each test needs them set to
// the HSL starting values before it creates its square. The control keeps its default size, 255 by
// 255.
class SLSquare : public ::testing::Test {
protected:
    HSLRanges Ranges{239, 240, 240};
    TFakePlatform Platform;

    std::unique_ptr<Probe<TSLColorPicker>> Make()
    {
        auto w = std::make_unique<Probe<TSLColorPicker>>();
        w->SetPointer(&Platform);
        return Shown(std::move(w));
    }
};

TEST_F(SLSquare, ConstructionSwitchesTheProgramWideRanges)
{
    EXPECT_EQ(HSL(clRed), (Triple3{0, 240, 120}));
    TSLColorPicker w;
    EXPECT_EQ((Triple3{HueRange, SaturationRange, LuminanceRange}), (Triple3{360, 255, 255}));
    // The same red now reads 255 and 128, since half of 255 is 127.5 and rounds up.
    EXPECT_EQ(HSL(clRed), (Triple3{0, 255, 128}));
    EXPECT_EQ(w.size(), QSize(255, 255));
    EXPECT_EQ((Triple3{w.Hue(), w.Saturation(), w.Luminance()}), (Triple3{0, 0, 255}));
    EXPECT_EQ(w.SelectedColor(), clWhite);
    EXPECT_EQ(w.HintFormat(), "H: %h S: %s L: %l\rHex: %hex");
}

TEST_F(SLSquare, SelectedColorGoesThroughHSV)
{
    auto w = Make();
    ASSERT_TRUE(w);
    int changes = 0;
    w->OnChange = [&](QObject*) { ++changes; };
    struct Case {
        TColor c;
        Triple3 hsv;
        QPoint marker;
        TColor back;
    };
    // Luminance holds the HSV value: pure blue reads 255, where HSL would give 128. The marker is
    // saturation across and 255 minus value down. For (64, 32, 16) the saturation is 255 * 48 /
    // 64, or 191, and the value is 64, so the marker stands at (191, 191).
    const Case cases[] = {
        {clWhite, {0, 0, 255}, {0, 0}, clWhite},
        {clWhite, {0, 0, 255}, {0, 0}, clWhite}, // unchanged, still one OnChange
        {clBlue, {240, 255, 255}, {255, 0}, clBlue},
        {clFuchsia, {300, 255, 255}, {255, 0}, clFuchsia},
        {RGB(255, 0, 1), {0, 255, 255}, {255, 0}, clRed},              // hue -0.235 rounds to 0
        {RGB(64, 32, 16), {20, 191, 64}, {191, 191}, RGB(64, 33, 17)}, // integer round trip
    };
    int expected = 0;
    for (const Case& c : cases) {
        w->SetSelectedColor(c.c);
        // The count is checked right after the write and before any paint: this square notifies
        // from the setter itself, once for the whole colour.
        EXPECT_EQ(changes, ++expected);
        EXPECT_EQ((Triple3{w->Hue(), w->Saturation(), w->Luminance()}), c.hsv) << std::hex << c.c;
        EXPECT_EQ(w->Marker(), c.marker);
        EXPECT_EQ(w->SelectedColor(), c.back);
    }
    w->repaint();
    EXPECT_EQ(changes, expected) << "painting never notifies";
}

TEST_F(SLSquare, SettersClampAndNotifyOnlyOnChange)
{
    auto w = Make();
    ASSERT_TRUE(w);
    int changes = 0;
    w->OnChange = [&](QObject*) { ++changes; };
    const int builds = w->PlaneBuilds();
    // Hue 360 is the same red as hue 0, but the stored number differs, so it counts as a change
    // and rebuilds the plane.
    w->SetHue(400);
    EXPECT_EQ(w->Hue(), 360);
    EXPECT_EQ(w->PlaneBuilds(), builds + 1);
    w->SetHue(360);
    w->SetSaturation(-1); // already 0
    EXPECT_EQ(changes, 1);
    w->SetSaturation(300);
    w->SetLuminance(-9);
    // The three changes are hue to 360, saturation to 255 and luminance to 0. The repeated hue and
    // the -1 clamped to the current 0 added none.
    EXPECT_EQ((Triple3{w->Saturation(), w->Luminance(), changes}), (Triple3{255, 0, 3}));
    EXPECT_EQ(w->PlaneBuilds(), builds + 1) << "only a hue change rebuilds the plane";
    // The components run to 255 while the control's last pixel is 254, so the marker can stand
    // just outside the painted area.
    EXPECT_EQ(w->Marker(), QPoint(255, 255));
}

TEST_F(SLSquare, MouseSelectsInsideTheClientAreaOnly)
{
    auto w = Make();
    ASSERT_TRUE(w);
    EventLog log;
    log.Attach(*w);
    w->OnChange = [&](QObject*) { ++log.Changes; };
    // x 255 is the first column outside a control 255 pixels wide, so the press must neither
    // select nor confine the pointer.
    Click(*w, {255, 0});
    EXPECT_EQ(log.Changes, 0);
    EXPECT_EQ((Triple3{w->Saturation(), w->Luminance(), 0}), (Triple3{0, 255, 0}));
    EXPECT_EQ(log.MouseDowns, 1) << "the event still reaches the owner";
    EXPECT_TRUE(Platform.Clips.empty());

    Press(*w, {254, 0});
    // Pixels map straight to values: saturation is x and luminance is 255 - y. A click inside the
    // control thus reaches saturation 254 at most.
    EXPECT_EQ((Triple3{w->Saturation(), w->Luminance(), log.Changes}), (Triple3{254, 255, 1}));
    EXPECT_TRUE(Platform.Clipped);
    DragTo(*w, {127, 127});
    EXPECT_EQ((Triple3{w->Saturation(), w->Luminance(), log.Changes}), (Triple3{127, 128, 2}));
    EXPECT_EQ(w->Marker(), QPoint(127, 127));
    // The release selects too: it happens at a new point with no drag before it, and that point
    // supplies the third change.
    Release(*w, {254, 0});
    EXPECT_FALSE(Platform.Clipped);
    EXPECT_EQ((Triple3{w->Saturation(), w->Luminance(), log.Changes}), (Triple3{254, 255, 3}));

    // A right click selects nothing but takes the focus and reaches the owner.
    Click(*w, {10, 200}, Qt::RightButton);
    EXPECT_EQ(log.Changes, 3);
    // The three are the press outside the square, the left press and this right one.
    EXPECT_EQ(log.MouseDowns, 3);
    EXPECT_EQ(w->Saturation(), 254);
}

TEST_F(SLSquare, ArrowKeysStepTheMarkerUpToTheEdges)
{
    auto w = Make();
    ASSERT_TRUE(w);
    EventLog log;
    log.Attach(*w);
    w->OnChange = [&](QObject*) { ++log.Changes; };
    Click(*w, {254, 0});
    // The click itself notified, so the count is cleared to make the table start from zero.
    log.Changes = 0;
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        int sat, lum, changes;
    };
    // Keys can go one step further than the mouse, to 255. The next Right would give 256 and Up
    // would give y -1, so neither changes anything. Down moves to y 1, luminance 254, and
    // Ctrl+Left takes ten off 255.
    const Step steps[] = {
        {Qt::Key_Right, Qt::NoModifier, 255, 255, 1}, // 255 <= Width: taken
        {Qt::Key_Right, Qt::NoModifier, 255, 255, 1}, // 256: not taken, OnKeyDown still fires
        {Qt::Key_Up, Qt::NoModifier, 255, 255, 1},        {Qt::Key_Down, Qt::NoModifier, 255, 254, 2},
        {Qt::Key_Left, Qt::ControlModifier, 245, 254, 3},
    };
    int presses = 0;
    for (const Step& s : steps) {
        EXPECT_TRUE(KeyPress(*w, s.key, s.mods));
        ++presses;
        EXPECT_EQ((Triple3{w->Saturation(), w->Luminance(), log.Changes}),
                  (Triple3{s.sat, s.lum, s.changes}));
        EXPECT_EQ(log.KeyDowns, presses);
    }
    EXPECT_EQ(log.LastSender, w.get());
}

TEST_F(SLSquare, MarkerCircleShowsOnDarkAndLightColours)
{
    auto w = Make();
    ASSERT_TRUE(w);
    struct Case {
        int hue, sat, val;
        TColor ring;
    };
    // The ring is black when at least two colour bytes are above 190 and white otherwise. (43, 43,
    // 200) has only one such byte, and the last two rows sit just either side of the limit, with
    // 192 and 188.
    const Case cases[] = {
        {60, 50, 220, clBlack},   // (220, 220, 177): two bytes above 190
        {0, 128, 100, clWhite},   // (100, 50, 50)
        {240, 200, 200, clWhite}, // (43, 43, 200)
        {0, 60, 250, clBlack},    // (250, 192, 192): the 190 line
        {0, 64, 250, clWhite},    // (250, 188, 188)
    };
    // Unfocused: the ring reaches the top edge, where the focus frame would be drawn.
    w->clearFocus();
    for (const Case& c : cases) {
        w->SetHue(c.hue);
        w->SetSaturation(c.sat);
        w->SetLuminance(c.val);
        // Value 250 puts the marker at y 5, so the top of the ring, five pixels higher, falls on
        // row 0.
        const QPoint m = w->Marker();
        // grab renders the control as it stands now, so the setters' pending repaints need not run
        // first.
        const QImage shot = w->grab().toImage();
        SCOPED_TRACE(testing::Message() << c.hue << "," << c.sat << "," << c.val);
        // A ten-pixel ring round the marker point.
        EXPECT_EQ(PixelOf(shot, m.x() - 5, m.y()), c.ring);
        // Ten pixels cannot be centred on one, so the ring reaches five to the left but only four
        // to the right.
        EXPECT_EQ(PixelOf(shot, m.x() + 4, m.y() - 1), c.ring);
        EXPECT_EQ(PixelOf(shot, m.x(), m.y() - 5), c.ring);
        EXPECT_NE(PixelOf(shot, m.x(), m.y()), c.ring);
    }
}

TEST_F(SLSquare, HintDescribesTheColourUnderThePointer)
{
    auto w = Make();
    ASSERT_TRUE(w);
    HoverTo(*w, {254, 0});
    EXPECT_EQ(w->MousePos(), QPoint(254, 0));
    // At x 254 the saturation is one short of full, so green and blue are 1 and the hex is FF0101.
    // The hint gives HSL figures, which is why it shows 255 and 128 where the square itself would
    // hold 254 and 255.
    EXPECT_EQ(w->HintText(), "H: 0 S: 255 L: 128\rHex: FF0101");
    THintInfo info;
    EXPECT_TRUE(w->DoHintShow(info));
    EXPECT_EQ(info.HintStr, "H: 0 S: 255 L: 128\rHex: FF0101");
    EXPECT_EQ(info.ReshowTimeout, 1);
    Leave(*w);
    // Leaving puts the position back to the top left corner, so the hint text then describes
    // white, at saturation 0 and full value.
    EXPECT_EQ(w->MousePos(), QPoint(0, 0));
    EXPECT_EQ(w->HintText(), "H: 0 S: 0 L: 255\rHex: FFFFFF");
    w->SetShowHint(false);
    EXPECT_FALSE(w->DoHintShow(info));
}

} // namespace
} // namespace tw
