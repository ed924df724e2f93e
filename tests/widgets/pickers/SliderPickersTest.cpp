// The four colour sliders: construction, gradients, setters, SelectedColor and their action tables.
#include "SliderTestSupport.h"

#include "pickers/HColorPicker.h"
#include "pickers/LColorPicker.h"
#include "pickers/RGBHSLUtils.h"
#include "pickers/RGBHSVUtils.h"
#include "pickers/SColorPicker.h"
#include "pickers/VColorPicker.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace tw {
namespace {

using namespace testing_support;

// Checks the hue, saturation, value and luminance sliders through their shared TkvTrackBarPicker
// interface and their own setters. In each slider one component moves with the arrow while the
// other two are fixed and colour the gradient strip. The tests follow a write from the setter to
// the stored value, the strip, the repaint and OnChange, and compare GradientBuilds before and
// after, so a needless rebuild shows up as clearly as a wrong pixel. ChangeCounter takes over a
// slider's OnChange and captures its own address, so it has to stay in place while that slider can
// still notify.
struct ChangeCounter {
    int Changes = 0;
    explicit ChangeCounter(TkvTrackBarPicker& w)
    {
        w.OnChange = [this](QObject*) { ++Changes; };
    }
};

TEST(SliderPickers, ConstructionDefaults)
{
    ASSERT_EQ(HueRange, 239); // the luminance slider's colour uses the starting HSL ranges here
    THColorPicker h;
    TSColorPicker s;
    TVColorPicker v;
    TLColorPicker l;
    struct Case {
        TkvTrackBarPicker* w;
        QSize size;
        TTrackBarLayout layout;
    };
    // The long side is a component's span plus 12 pixels: 255 + 12 is 267, and 240 + 12 is 252 for
    // luminance. The hue slider is also 267 long although its component runs to 360, so its
    // positions are coarser than its hues.
    const Case cases[] = {
        {&h, {267, 22}, lyHorizontal},
        {&s, {267, 22}, lyHorizontal},
        {&v, {22, 267}, lyVertical},
        {&l, {22, 252}, lyVertical},
    };
    for (const Case& c : cases) {
        // The hint format differs for each slider, so it names the failing one in this shared
        // loop.
        SCOPED_TRACE(c.w->HintFormat().toStdString());
        EXPECT_EQ(c.w->size(), c.size);
        EXPECT_EQ(c.w->Layout(), c.layout);
        EXPECT_EQ(c.w->Increment(), 1);
        EXPECT_EQ(c.w->ArrowPlacement(), spAfter);
        EXPECT_FALSE(c.w->NewArrowStyle());
    }
    EXPECT_EQ((std::array{h.Hue(), h.Saturation(), h.Value()}), (std::array{0, 255, 255}));
    EXPECT_EQ((std::array{s.Hue(), s.Saturation(), s.Value()}), (std::array{0, 255, 255}));
    // Saturation 0 at full value makes this slider start white, while the other three start red.
    EXPECT_EQ((std::array{v.Hue(), v.Saturation(), v.Value()}), (std::array{0, 0, 255}));
    EXPECT_EQ((std::array{l.Hue(), l.Saturation(), l.Luminance()}), (std::array{0, 240, 120}));
    EXPECT_EQ(h.HintFormat(), "Hue: %h");
    EXPECT_EQ(s.HintFormat(), "Saturation: %s");
    EXPECT_EQ(v.HintFormat(), "Value: %v");
    EXPECT_EQ(l.HintFormat(), "Luminance: %l");
    EXPECT_EQ(h.SelectedColor(), clRed);
    EXPECT_EQ(s.SelectedColor(), clRed);
    EXPECT_EQ(v.SelectedColor(), clWhite);
    EXPECT_EQ(l.SelectedColor(), clRed);
    // Built once, when the window exists.
    EXPECT_EQ(h.GradientBuilds(), 1);
    EXPECT_EQ(s.GradientBuilds(), 1);
    EXPECT_EQ(v.GradientBuilds(), 1);
    EXPECT_EQ(l.GradientBuilds(), 1);
    // A strip has one pixel less than its component has values: 360 columns hold hues 0 to 359,
    // and 255 columns hold saturations 0 to 254.
    EXPECT_EQ(h.Gradient().size(), QSize(360, 12));
    EXPECT_EQ(s.Gradient().size(), QSize(255, 12));
    EXPECT_EQ(v.Gradient().size(), QSize(12, 255));
    EXPECT_EQ(l.Gradient().size(), QSize(12, 240));
    // The value slider's arrow starts at the top.
    EXPECT_EQ(v.OffsetOfValue(v.Value()), 0);
}

// Pixel i along the axis of a gradient, checked at both edges across it.
void ExpectGradient(const QImage& g, TTrackBarLayout layout, int N, const std::function<TColor(int)>& colorAt)
{
    const bool horizontal = layout == lyHorizontal;
    // The size comes first because the loop reads up to N - 1 along the strip and 11 across it,
    // which must lie inside the image. A fatal assertion here ends only this helper; the calling
    // test goes on with its next step.
    ASSERT_EQ(g.size(), horizontal ? QSize(N, 12) : QSize(12, N));
    for (int i = 0; i < N; ++i)
        for (int across : {0, 11}) {
            const QRgb px = horizontal ? g.pixel(i, across) : g.pixel(across, i);
            // The first wrong pixel ends the comparison, so a shifted strip gives one failure and
            // not up to 2N of them.
            ASSERT_EQ(FromQRgb(px), colorAt(i)) << "pixel " << i;
        }
}

TEST(SliderPickers, GradientsFollowTheFixedComponentsInEitherLayout)
{
    // Two of the sliders start horizontal and two vertical, so going through both layouts tests
    // each one in its default direction and in the other.
    for (TTrackBarLayout layout : {lyHorizontal, lyVertical}) {
        SCOPED_TRACE(layout == lyHorizontal ? "horizontal" : "vertical");
        THColorPicker h;
        h.SetLayout(layout);
        h.SetSaturation(200);
        h.SetValue(150);
        // Both fixed components are moved away from their starting 255, so a strip that ignored
        // either setter would not match.
        ExpectGradient(h.Gradient(), layout, 360, [](int i) { return ColorFromHSV(i, 200, 150); });

        TSColorPicker s;
        s.SetLayout(layout);
        s.SetHue(120);
        s.SetValue(100);
        ExpectGradient(s.Gradient(), layout, 255, [](int i) { return ColorFromHSV(120, i, 100); });

        TVColorPicker v;
        v.SetLayout(layout);
        v.SetHue(240);
        v.SetSaturation(255);
        // Value runs backwards along the strip: pixel 0 holds 255 and pixel 254 holds 1, so value
        // 0 has no pixel of its own.
        ExpectGradient(v.Gradient(), layout, 255, [](int i) { return ColorFromHSV(240, 255, 255 - i); });

        TLColorPicker l;
        l.SetLayout(layout);
        l.SetHue(80);
        // Saturation stays at the 240 it starts with. Pixel 0 is luminance 240, which is white,
        // and pixel 239 is luminance 1.
        ExpectGradient(l.Gradient(), layout, 240, [](int i) { return ColorFromHSL(80, 240, 240 - i); });
    }
    // A whole colour changes both fixed components, and the gradient is built once for them.
    {
        TVColorPicker v;
        const int builds = v.GradientBuilds();
        // Hue and saturation both leave their starting 0 here. Set one by one on a visible slider
        // they would cost two builds, as the next test shows.
        v.SetSelectedColor(RGB(20, 40, 200));
        int hue = 0, sat = 0, val = 0;
        // The expected hue and saturation come from the library's own conversion, so the
        // comparison does not depend on how it rounds.
        HSVFromRGB(20, 40, 200, hue, sat, val);
        EXPECT_EQ(v.GradientBuilds(), builds + 1);
        ExpectGradient(v.Gradient(), lyVertical, 255, [&](int i) { return ColorFromHSV(hue, sat, 255 - i); });
    }
    // Spot checks of the directions: hue grows along the strip, value shrinks.
    THColorPicker h;
    // Column 120 is hue 120 at full saturation and value, which is pure green.
    EXPECT_EQ(FromQRgb(h.Gradient().pixel(120, 0)), clLime);
    TVColorPicker v;
    EXPECT_EQ(FromQRgb(v.Gradient().pixel(0, 0)), clWhite);
    EXPECT_EQ(FromQRgb(v.Gradient().pixel(0, 254)), RGB(1, 1, 1));
}

TEST(SliderPickers, GradientIsRebuiltOnlyForAFixedComponent)
{
    auto w = Shown(std::make_unique<TVColorPicker>());
    ASSERT_TRUE(w);
    ChangeCounter changes(*w);
    const int builds = w->GradientBuilds();
    w->SetValue(10); // own component
    w->SetValue(200);
    Flush();
    EXPECT_EQ(w->GradientBuilds(), builds);
    EXPECT_EQ(changes.Changes, 2);

    // Saturation is still 0, so the strip is the same row of greys for hue 120 as for hue 0. The
    // rebuild follows from the changed component, not from a visible difference.
    w->SetHue(120); // fixed component
    EXPECT_EQ(w->GradientBuilds(), builds + 1);
    EXPECT_EQ(changes.Changes, 3);
    w->SetHue(120); // the same again
    EXPECT_EQ(w->GradientBuilds(), builds + 1);
    EXPECT_EQ(changes.Changes, 3);
    w->SetSaturation(255);
    EXPECT_EQ(w->GradientBuilds(), builds + 2);
    // Many paints, no rebuild.
    for (int i = 0; i < 3; ++i)
        w->repaint();
    Flush();
    EXPECT_EQ(w->GradientBuilds(), builds + 2);
    EXPECT_EQ(changes.Changes, 4);
}

TEST(SliderPickers, ASliderOnAPageNotShowingBuildsItsGradientWhenShown)
{
    auto window = Shown(std::make_unique<QWidget>());
    ASSERT_TRUE(window);
    auto* page = new QWidget(window.get());
    page->hide();
    // The page owns the slider and the window owns the page, so neither is deleted here. The
    // slider itself is never hidden, which is why Qt shows it together with its page.
    auto* v = new TVColorPicker(page);
    const int builds = v->GradientBuilds();
    for (TColor c : {RGB(20, 40, 200), RGB(200, 40, 20), RGB(90, 180, 60)})
        v->SetSelectedColor(c);
    // This hue replaces the one from the last colour, while that colour's saturation stays. The
    // strip built later has to match this end state and none of the steps before it.
    v->SetHue(30);
    EXPECT_EQ(v->GradientBuilds(), builds);

    page->show();
    Flush();
    EXPECT_EQ(v->GradientBuilds(), builds + 1);
    int hue = 0, sat = 0, val = 0;
    // For (90, 180, 60) the spread is 120 out of 180, so the saturation is 255 * 120 / 180 = 170.
    // The hue, 105, goes unused because SetHue(30) came later.
    HSVFromRGB(90, 180, 60, hue, sat, val);
    ExpectGradient(v->Gradient(), lyVertical, 255, [&](int i) { return ColorFromHSV(30, sat, 255 - i); });
    EXPECT_EQ(v->GradientBuilds(), builds + 1);
    // Showing, the slider builds at each change again.
    v->SetSaturation(10);
    EXPECT_EQ(v->GradientBuilds(), builds + 2);
}

TEST(SliderPickers, SettingTheCurrentValueDoesNothingAtAll)
{
    auto w = Shown(std::make_unique<THColorPicker>());
    ASSERT_TRUE(w);
    // Drains the paints left over from showing the window. Counted later, they would look like
    // repaints caused by the setters.
    Flush();
    int paints = 0;
    struct Filter : QObject {
        int* Paints;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*Paints;
            // Returning false passes the event on, so the slider still paints while it is being
            // watched.
            return false;
        }
    } filter;
    filter.Paints = &paints;
    w->installEventFilter(&filter);
    ChangeCounter changes(*w);
    const int builds = w->GradientBuilds();
    w->SetHue(0);
    w->SetSaturation(255);
    w->SetValue(300); // clamps to the 255 it holds
    Flush();
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(changes.Changes, 0);
    EXPECT_EQ(w->GradientBuilds(), builds);
    // A real change must paint, which also shows that the filter was able to count and that the
    // zero above means something. The exact number is left open, since the platform may ask for
    // extra paints.
    w->SetHue(1);
    Flush();
    EXPECT_GE(paints, 1);
    w->removeEventFilter(&filter);
}

TEST(SliderPickers, SettersClampToTheirRange)
{
    THColorPicker h;
    TSColorPicker s;
    TVColorPicker v;
    TLColorPicker l;
    struct Case {
        const char* what;
        std::function<int(int)> set; // sets and reads back
        int given, expected;
    };
    // The rows run in order on the same four sliders, so each one starts from what earlier rows
    // left. V.Value := 256 therefore begins at 0 and has to move to 255, and 361 arrives when the
    // hue already stands at 360.
    const Case cases[] = {
        {"H.Hue",
         [&](int x) {
             h.SetHue(x);
             return h.Hue();
         },
         400, 360},
        {"H.Hue",
         [&](int x) {
             h.SetHue(x);
             return h.Hue();
         },
         361, 360}, // no wrap to 1
        {"H.Hue",
         [&](int x) {
             h.SetHue(x);
             return h.Hue();
         },
         -5, 0},
        {"H.Saturation",
         [&](int x) {
             h.SetSaturation(x);
             return h.Saturation();
         },
         256, 255},
        {"S.Saturation",
         [&](int x) {
             s.SetSaturation(x);
             return s.Saturation();
         },
         300, 255},
        {"S.Hue",
         [&](int x) {
             // 360 is itself a valid hue for the HSV sliders and is not folded back to 0.
             s.SetHue(x);
             return s.Hue();
         },
         360, 360},
        {"V.Value",
         [&](int x) {
             v.SetValue(x);
             return v.Value();
         },
         -1, 0},
        {"V.Value",
         [&](int x) {
             v.SetValue(x);
             return v.Value();
         },
         256, 255},
        {"L.Hue",
         [&](int x) {
             // This slider's hue follows the HSL range, which ends at 239, so 240 is already one
             // too many.
             l.SetHue(x);
             return l.Hue();
         },
         240, 239},
        {"L.Saturation",
         [&](int x) {
             l.SetSaturation(x);
             return l.Saturation();
         },
         241, 240},
        {"L.Luminance",
         [&](int x) {
             l.SetLuminance(x);
             return l.Luminance();
         },
         999, 240},
        {"L.Luminance",
         [&](int x) {
             l.SetLuminance(x);
             return l.Luminance();
         },
         -999, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.set(c.given), c.expected) << c.what << " := " << c.given;
}

TEST(SliderPickers, SelectedColorWritesNotifyExactlyOnce)
{
    THColorPicker h;
    ChangeCounter changes(h);
    // From 0, 255, 255 the components go to about 126, 242 and 200, yet the three changes must
    // arrive as one notification.
    h.SetSelectedColor(RGB(10, 200, 30)); // all three components change
    EXPECT_EQ(changes.Changes, 1);
    h.SetSelectedColor(clRed);
    EXPECT_EQ((std::array{h.Hue(), h.Saturation(), h.Value()}), (std::array{0, 255, 255}));
    EXPECT_EQ(h.SelectedColor(), clRed);
    EXPECT_EQ(changes.Changes, 2);
    h.SetSelectedColor(clRed); // nothing changes, still one notification
    // A whole colour notifies even when it repeats the current one, unlike the component setters,
    // which stay silent when their value does not change.
    EXPECT_EQ(changes.Changes, 3);
    // Red with blue a hair above green rounds to hue 360: red is 0 here, as on the Hue page.
    h.SetSelectedColor(RGB(255, 0, 1));
    EXPECT_EQ(h.Hue(), 0);

    TSColorPicker s;
    ChangeCounter sChanges(s);
    s.SetSelectedColor(RGB(128, 128, 128));
    // A grey has no spread between its channels, so hue and saturation are both 0 and only the
    // value, 128, is left.
    EXPECT_EQ((std::array{s.Hue(), s.Saturation(), s.Value()}), (std::array{0, 0, 128}));
    EXPECT_EQ(sChanges.Changes, 1);

    TLColorPicker l;
    ChangeCounter lChanges(l);
    l.SetSelectedColor(clLime);
    // Green lies a third of the way round the hue circle, and 239 / 3 is 79.67, which rounds to
    // 80.
    EXPECT_EQ((std::array{l.Hue(), l.Saturation(), l.Luminance()}), (std::array{80, 240, 120}));
    EXPECT_EQ(lChanges.Changes, 1);
    // The excess of 80/239 over one third, times 6 * 255, is about 2.1, and that is the blue that
    // appears.
    EXPECT_EQ(l.SelectedColor(), RGB(0, 255, 2)); // 80/239 is not exactly a third
}

TEST(SliderPickers, ValueSliderOfAPureHueIsOneChannel)
{
    // The mixer page's green slider.
    TVColorPicker v;
    // At full saturation the lowest channel is 0, and hue 120 puts the whole value into green, so
    // the slider's value is the green byte itself.
    v.SetHue(120);
    v.SetSaturation(255);
    for (int value : {0, 1, 77, 128, 254, 255}) {
        v.SetValue(value);
        EXPECT_EQ(v.SelectedColor(), RGB(0, std::uint8_t(value), 0)) << value;
    }
}

TEST(SliderPickers, ArrowKeysOnTheMixerSliders)
{
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        int expected;
    };
    // Gives each slider the same set-up and plays the steps in order, each from where the one
    // before left the value. The moving component is read through a callback because its getter
    // differs from slider to slider.
    const auto run = [](TkvTrackBarPicker& w, const std::function<int()>& own,
                        std::initializer_list<Step> steps) {
        w.resize(26, 143);
        w.SetLayout(lyVertical);
        w.SetNewArrowStyle(true);
        w.SetIncrement(3);
        for (const Step& s : steps) {
            // The key must be kept even when the value cannot move, as with Key_Up on a hue
            // already at 0.
            EXPECT_TRUE(KeyPress(w, s.key, s.mods));
            EXPECT_EQ(own(), s.expected) << s.key << " ctrl " << bool(s.mods & Qt::ControlModifier);
        }
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    THColorPicker h;
    // Hue grows downward in a vertical strip: 0 + 3 is 3, Ctrl jumps to the end at 360, 360 - 3 is
    // 357, and the last Key_Up stays at 0.
    run(h, [&] { return h.Hue(); },
        {{Qt::Key_Down, none, 3},
         {Qt::Key_Down, ctrl, 360},
         {Qt::Key_Up, none, 357},
         {Qt::Key_Up, ctrl, 0},
         {Qt::Key_Up, none, 0}});
    TSColorPicker s;
    // Saturation starts at 255, the bottom end, so Key_Up takes 3 off it.
    run(s, [&] { return s.Saturation(); },
        {{Qt::Key_Up, none, 252}, {Qt::Key_Up, ctrl, 0}, {Qt::Key_Down, none, 3}, {Qt::Key_Down, ctrl, 255}});
    // Value and luminance grow upward: the arrow still moves the way the key points.
    TVColorPicker v;
    run(v, [&] { return v.Value(); },
        {{Qt::Key_Down, none, 252},
         {Qt::Key_Up, none, 255},
         {Qt::Key_Down, ctrl, 0},
         {Qt::Key_Up, ctrl, 255}});
    TLColorPicker l;
    // From the starting 120 one step up gives 123. The last Key_Down finds the luminance at 0 and
    // leaves it there.
    run(l, [&] { return l.Luminance(); },
        {{Qt::Key_Up, none, 123}, {Qt::Key_Up, ctrl, 240}, {Qt::Key_Down, ctrl, 0}, {Qt::Key_Down, none, 0}});
}

TEST(SliderPickers, HorizontalKeysAndWheel)
{
    TVColorPicker v;
    v.SetLayout(lyHorizontal);
    v.resize(267, 22);
    v.SetValue(100);
    KeyPress(v, Qt::Key_Right);
    EXPECT_EQ(v.Value(), 99); // toward the dark end on the right
    KeyPress(v, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(v.Value(), 255);
    KeyPress(v, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(v.Value(), 0);
    // The wheel raises the value whichever way the strip runs.
    Wheel(v, 120);
    // A delta of 120 is one notch of an ordinary wheel and moves the value by the increment, still
    // 1 here.
    EXPECT_EQ(v.Value(), 1);
    THColorPicker h;
    KeyPress(h, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(h.Hue(), 360);
    Wheel(h, -120);
    EXPECT_EQ(h.Hue(), 359);
}

TEST(SliderPickers, MouseAtTheEndsOfTheMixerValueSlider)
{
    auto w = std::make_unique<TVColorPicker>();
    w->resize(26, 143);
    w->SetNewArrowStyle(true);
    // Shown takes the slider over and hands it back, or returns null if the window never becomes
    // ready, which the assertion catches before the first click.
    w = Shown(std::move(w));
    ASSERT_TRUE(w);
    struct Case {
        int y, value;
    };
    // Margin 8: y 9 is position 1; from y 139 on the position is 131 or more.
    for (const Case& c :
         {Case{0, 255}, Case{8, 255}, Case{9, 253}, Case{73, 128}, Case{139, 0}, Case{142, 0}}) {
        // y 73 is position 65 of 131, and 65 * 255 / 131 is about 126.5; taken off 255 this is
        // expected as 128. y 9 takes off about 1.9 and gives 253. The value is read right after
        // the click, without waiting for a paint.
        QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(5, c.y));
        EXPECT_EQ(w->Value(), c.value) << "y " << c.y;
    }
}

TEST(SliderPickers, HintsReplaceOnlyTheirOwnPlaceholder)
{
    Probe<THColorPicker> h;
    h.SetHue(180);
    h.SetHintFormat("%h/%h %s %H");
    // Both %h are filled in. %s is not this slider's placeholder and %H differs in case, so those
    // two stay as written.
    EXPECT_EQ(h.HintText(), "180/180 %s %H");
    Probe<TSColorPicker> s;
    s.SetSaturation(128);
    EXPECT_EQ(s.HintText(), "Saturation: 128");
    Probe<TVColorPicker> v;
    v.SetValue(7);
    v.SetHintFormat("Value: %v (%v)");
    EXPECT_EQ(v.HintText(), "Value: 7 (7)");
    Probe<TLColorPicker> l;
    EXPECT_EQ(l.HintText(), "Luminance: 120");
}

} // namespace
} // namespace tw
