// The trackbar base: geometry in a live control, painting, mouse, keys, wheel, hint and notification.
// The base alone draws no gradient, so most cases drive it through the hue and value sliders.
#include "SliderTestSupport.h"

#include "pickers/HColorPicker.h"
#include "pickers/SliderScale.h"
#include "pickers/VColorPicker.h"
#include "platform/FakePlatform.h"
#include "support/PaintCounter.h"

#include <QToolTip>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace tw {
namespace {

using namespace testing_support;
using twtest::PaintCounter;

using Edges = std::array<int, 4>;
Edges EdgesOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Records which events a slider raised from now on, in order.
struct Recorder {
    explicit Recorder(TkvTrackBarPicker& w)
    {
        w.OnChange = [this](QObject*) { Log.push_back("change"); };
        w.OnKeyDown = [this](QObject*, std::uint16_t&, TShiftState) { Log.push_back("keydown"); };
        w.OnMouseDown = [this](QObject*, TMouseButton, TShiftState, int, int) { Log.push_back("mousedown"); };
        w.OnMouseUp = [this](QObject*, TMouseButton, TShiftState, int, int) { Log.push_back("mouseup"); };
    }

    std::vector<std::string> Log;
    int Count(const std::string& what) const { return int(std::count(Log.begin(), Log.end(), what)); }
};

// QTest remembers which buttons are held across tests; a test that stops half-way through a drag must
// not leave the next one dragging.
class TrackBarPicker : public ::testing::Test {
protected:
    void TearDown() override
    {
        QWidget elsewhere;
        QTest::mouseRelease(&elsewhere, Qt::LeftButton);
        QTest::mouseRelease(&elsewhere, Qt::RightButton);
    }
};

// The main window's sliders: 26 x 143, vertical, new arrow style.
template <typename T>
std::unique_ptr<T> MixerSlider(QWidget* parent = nullptr)
{
    auto w = std::make_unique<T>(parent);
    w->resize(26, 143);
    w->SetLayout(lyVertical);
    w->SetNewArrowStyle(true);
    return w;
}

TEST_F(TrackBarPicker, ConstructionDefaults)
{
    TkvTrackBarPicker w;
    EXPECT_EQ(w.size(), QSize(267, 22));
    EXPECT_EQ(EdgesOf(w.StripRect()), (Edges{6, 0, 261, 12}));
    EXPECT_EQ(w.Increment(), 1);
    EXPECT_TRUE(w.HintFormat().isEmpty());
    EXPECT_EQ(w.Layout(), lyHorizontal);
    EXPECT_EQ(w.ArrowPlacement(), spAfter);
    EXPECT_FALSE(w.NewArrowStyle());
    EXPECT_EQ(w.EndMargin(), 6);
    EXPECT_EQ(w.ArrowRoom(), 10);
    EXPECT_TRUE(w.focusPolicy() & Qt::TabFocus);
    w.SetNewArrowStyle(true);
    EXPECT_EQ(w.EndMargin(), 8);
    EXPECT_EQ(w.ArrowRoom(), 9);
}

TEST_F(TrackBarPicker, LookSettersRepaintOnlyWhenTheValueChanges)
{
    auto w = Shown(std::make_unique<THColorPicker>());
    ASSERT_TRUE(w);
    PaintCounter paints(*w);
    Recorder rec(*w);
    const int builds = w->GradientBuilds();

    w->SetLayout(lyHorizontal);
    w->SetArrowPlacement(spAfter);
    w->SetNewArrowStyle(false);
    Flush();
    EXPECT_EQ(paints.Paints, 0);
    EXPECT_EQ(w->GradientBuilds(), builds);

    w->SetArrowPlacement(spBoth);
    Flush();
    EXPECT_GE(paints.Paints, 1);
    paints.Paints = 0;
    w->SetNewArrowStyle(true);
    Flush();
    EXPECT_GE(paints.Paints, 1);
    EXPECT_EQ(w->GradientBuilds(), builds);
    // A new layout rebuilds the gradient for the new orientation.
    w->SetLayout(lyVertical);
    EXPECT_EQ(w->GradientBuilds(), builds + 1);
    EXPECT_EQ(w->Gradient().size(), QSize(12, 360));
    EXPECT_EQ(rec.Count("change"), 0);
}

TEST_F(TrackBarPicker, PaintPlacesStripAndArrowAndNeverRebuilds)
{
    auto w = MixerSlider<TVColorPicker>();
    w->SetSaturation(255); // the red slider of the mixer page
    w->SetValue(128);
    const int builds = w->GradientBuilds();
    QImage img(w->size(), QImage::Format_RGB32);
    w->render(&img);
    EXPECT_EQ(w->GradientBuilds(), builds);
    EXPECT_EQ(EdgesOf(w->StripRect()), (Edges{0, 8, 15, 135}));
    EXPECT_EQ(w->ArrowOffset(), 65);

    const auto at = [&](int x, int y) { return FromQRgb(img.pixel(x, y)); };
    // The strip runs from bright red at the top to nearly black at the bottom: the 255 rows of the
    // gradient stretched into 127.
    const auto reddish = [&](int x, int y, int lo, int hi) {
        const TColor c = at(x, y);
        return GreenByte(c) == 0 && BlueByte(c) == 0 && RedByte(c) >= lo && RedByte(c) <= hi;
    };
    EXPECT_EQ(at(25, 2), clBtnFace); // background
    EXPECT_EQ(at(7, 7), clBtnFace);  // the margin above the strip
    EXPECT_TRUE(reddish(7, 8, 253, 255));
    EXPECT_TRUE(reddish(0, 71, 125, 131));
    EXPECT_TRUE(reddish(14, 134, 0, 3));
    EXPECT_EQ(at(7, 135), clBtnFace);
    EXPECT_EQ(at(21, 72), clWindow);    // inside the new arrow, centred at 65 + 8 - 1
    EXPECT_EQ(at(24, 72), clBtnShadow); // its outline
    EXPECT_EQ(at(21, 62), clBtnFace);   // above it

    // The classic arrow is grey without the focus.
    w->SetNewArrowStyle(false);
    w->render(&img);
    EXPECT_EQ(EdgesOf(w->StripRect()), (Edges{0, 6, 16, 137}));
    EXPECT_EQ(at(22, 71), clGray);
    EXPECT_TRUE(reddish(15, 6, 253, 255)); // the classic strip is one pixel wider and longer

    // Both sides: the arrow before the strip as well.
    w->SetArrowPlacement(spBoth);
    w->render(&img);
    EXPECT_EQ(at(3, 71), clGray);
    EXPECT_EQ(at(22, 71), clGray);
}

TEST_F(TrackBarPicker, ClassicArrowIsBlackWithTheFocus)
{
    auto w = Shown(std::make_unique<THColorPicker>());
    ASSERT_TRUE(w);
    w->SetHue(180);
    w->setFocus();
    ASSERT_TRUE(w->hasFocus());
    QImage img(w->size(), QImage::Format_RGB32);
    w->render(&img);
    // Hue 180 sits at 128 on this strip; the arrow below it points up from y 21 to its tip at 15.
    EXPECT_EQ(FromQRgb(img.pixel(6 + 128, 19)), clBlack);
    w->clearFocus();
    w->render(&img);
    EXPECT_EQ(FromQRgb(img.pixel(6 + 128, 19)), clGray);
}

// On a scaled screen the pointer is confined in the screen's device pixels: the control's own rectangle
// multiplied out by the scale.
TEST_F(TrackBarPicker, OnAScaledScreenTheDragConfinesInDevicePixels)
{
    TFakePlatform platform;
    platform.Scales = {{QRect(0, 0, 4000, 4000), 1.5}};
    auto w = Shown(std::make_unique<THColorPicker>());
    ASSERT_TRUE(w);
    w->SetPointer(&platform);
    QTest::mousePress(w.get(), Qt::LeftButton, {}, QPoint(3, 5));
    QTest::mouseMove(w.get(), QPoint(50, 5));
    ASSERT_FALSE(platform.Clips.empty());
    const QRect logical(w->mapToGlobal(QPoint(0, 0)), w->size());
    const QRect device = platform.Clips.back();
    EXPECT_NEAR(device.left(), 1.5 * logical.left(), 0.5);
    EXPECT_NEAR(device.top(), 1.5 * logical.top(), 0.5);
    EXPECT_NEAR(device.right() + 1, 1.5 * (logical.right() + 1), 0.5);
    EXPECT_NEAR(device.bottom() + 1, 1.5 * (logical.bottom() + 1), 0.5);
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, QPoint(50, 5));
    EXPECT_FALSE(platform.Clipped);
}

TEST_F(TrackBarPicker, DraggingSetsTheValueConfinesThePointerAndNotifiesPerPaint)
{
    TFakePlatform platform;
    auto w = Shown(std::make_unique<THColorPicker>());
    ASSERT_TRUE(w);
    w->SetPointer(&platform);
    Recorder rec(*w);
    w->clearFocus(); // the window handed it the focus when it was activated

    QTest::mousePress(w.get(), Qt::LeftButton, {}, QPoint(3, 5));
    EXPECT_TRUE(w->hasFocus());
    EXPECT_EQ(w->Hue(), 0);
    EXPECT_EQ(rec.Log, (std::vector<std::string>{"mousedown"}));
    EXPECT_FALSE(platform.Clipped); // confined from the first move on
    Flush();
    EXPECT_EQ(rec.Count("change"), 1);

    // Two moves before the next paint: one OnChange.
    QTest::mouseMove(w.get(), QPoint(50, 5));
    QTest::mouseMove(w.get(), QPoint(134, 5));
    EXPECT_EQ(w->Hue(), 181); // position 128
    EXPECT_TRUE(platform.Clipped);
    ASSERT_FALSE(platform.Clips.empty());
    EXPECT_EQ(platform.Clips.back(), QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    Flush();
    EXPECT_EQ(rec.Count("change"), 2);

    // Far past the end: the largest position the mouse can give.
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, QPoint(400, 5));
    EXPECT_EQ(w->Hue(), 360);
    EXPECT_FALSE(platform.Clipped);
    Flush();
    EXPECT_EQ(rec.Count("change"), 3);
    EXPECT_EQ(rec.Count("mouseup"), 1);
    EXPECT_EQ(rec.Count("mousedown"), 1);
    // A paint of its own raises nothing: the pending change was used up.
    w->repaint();
    EXPECT_EQ(rec.Count("change"), 3);

    // A move without a button changes nothing.
    QTest::mouseMove(w.get(), QPoint(20, 5));
    Flush();
    EXPECT_EQ(w->Hue(), 360);
    EXPECT_EQ(rec.Count("change"), 3);
}

TEST_F(TrackBarPicker, WithoutAPointerDraggingStillWorks)
{
    auto w = Shown(MixerSlider<TVColorPicker>());
    ASSERT_TRUE(w);
    QTest::mousePress(w.get(), Qt::LeftButton, {}, QPoint(5, 9)); // position 1
    EXPECT_EQ(w->Value(), 253);
    QTest::mouseMove(w.get(), QPoint(5, 142));
    EXPECT_EQ(w->Value(), 0);
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, QPoint(5, -30));
    EXPECT_EQ(w->Value(), 255);
}

TEST_F(TrackBarPicker, DestroyingADraggedSliderReleasesThePointer)
{
    TFakePlatform platform;
    auto w = Shown(std::make_unique<THColorPicker>());
    ASSERT_TRUE(w);
    w->SetPointer(&platform);
    QTest::mousePress(w.get(), Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseMove(w.get(), QPoint(20, 5));
    ASSERT_TRUE(platform.Clipped);
    w.reset();
    EXPECT_FALSE(platform.Clipped);
}

TEST_F(TrackBarPicker, RightClickNeitherFocusesNorNotifies)
{
    TFakePlatform platform;
    auto w = Shown(std::make_unique<THColorPicker>());
    ASSERT_TRUE(w);
    w->SetPointer(&platform);
    w->SetHue(90);
    Recorder rec(*w);
    w->clearFocus();
    ASSERT_FALSE(w->hasFocus());
    QTest::mousePress(w.get(), Qt::RightButton, {}, QPoint(200, 5));
    QTest::mouseMove(w.get(), QPoint(210, 5));
    QTest::mouseRelease(w.get(), Qt::RightButton, {}, QPoint(210, 5));
    Flush();
    EXPECT_FALSE(w->hasFocus());
    EXPECT_EQ(w->Hue(), 90);
    EXPECT_TRUE(rec.Log.empty());
    EXPECT_TRUE(platform.Clips.empty());
}

TEST_F(TrackBarPicker, ResizeNotifiesNothingAndKeepsTheGradient)
{
    auto w = Shown(std::make_unique<THColorPicker>());
    ASSERT_TRUE(w);
    w->SetHue(200);
    Recorder rec(*w);
    const int builds = w->GradientBuilds();
    w->resize(400, 30);
    Flush();
    EXPECT_EQ(w->Hue(), 200);
    EXPECT_EQ(w->GradientBuilds(), builds);
    EXPECT_TRUE(rec.Log.empty());
    EXPECT_EQ(w->ArrowOffset(), HueSliderScale.OffsetOfValue(200, 400)); // repainted at the new size
}

TEST_F(TrackBarPicker, ArrowKeysAlongTheAxis)
{
    auto w = Shown(MixerSlider<THColorPicker>());
    ASSERT_TRUE(w);
    Recorder rec(*w);
    EXPECT_TRUE(KeyPress(*w, Qt::Key_Down));
    EXPECT_EQ(w->Hue(), 1);
    // The setter's own notification is held back: one OnChange, then OnKeyDown.
    EXPECT_EQ(rec.Log, (std::vector<std::string>{"change", "keydown"}));

    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int hue;
    };
    const Case cases[] = {
        {Qt::Key_Down, Qt::ShiftModifier, 2}, // Shift plays no part
        {Qt::Key_Down, Qt::ControlModifier, 360},
        {Qt::Key_Down, Qt::NoModifier, 360}, // at the end: still notifies
        {Qt::Key_Up, Qt::NoModifier, 359},
        {Qt::Key_Up, Qt::ControlModifier, 0},
        {Qt::Key_Up, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        rec.Log.clear();
        EXPECT_TRUE(KeyPress(*w, c.key, c.mods)) << c.key;
        EXPECT_EQ(w->Hue(), c.hue) << c.key;
        EXPECT_EQ(rec.Log, (std::vector<std::string>{"change", "keydown"})) << c.key;
    }
}

TEST_F(TrackBarPicker, KeysAcrossTheAxisGoOnToTheWindow)
{
    struct Case {
        TTrackBarLayout layout;
        int key;
    };
    for (const Case& c :
         {Case{lyVertical, Qt::Key_Left}, Case{lyVertical, Qt::Key_Right}, Case{lyHorizontal, Qt::Key_Up},
          Case{lyHorizontal, Qt::Key_Down}, Case{lyHorizontal, Qt::Key_Home}}) {
        QWidget window;
        int reachedWindow = 0;
        struct Filter : QObject {
            int* Count;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress)
                    ++*Count;
                return false;
            }
        } filter;
        filter.Count = &reachedWindow;
        window.installEventFilter(&filter);
        auto* w = new THColorPicker(&window);
        w->SetLayout(c.layout);
        w->SetHue(100);
        Recorder rec(*w);
        EXPECT_FALSE(KeyPress(*w, c.key)) << c.key;
        EXPECT_EQ(reachedWindow, 1) << c.key;
        EXPECT_EQ(w->Hue(), 100);
        EXPECT_EQ(rec.Count("change"), 0) << c.key;
    }
}

TEST_F(TrackBarPicker, WheelStepsOncePerNotch)
{
    auto w = Shown(std::make_unique<THColorPicker>());
    ASSERT_TRUE(w);
    w->SetIncrement(10);
    w->SetHue(100);
    Recorder rec(*w);
    EXPECT_TRUE(Wheel(*w, 120));
    EXPECT_EQ(w->Hue(), 110);
    EXPECT_EQ(rec.Count("change"), 1);
    EXPECT_TRUE(Wheel(*w, -240));
    EXPECT_EQ(w->Hue(), 90);
    EXPECT_EQ(rec.Count("change"), 3);
    w->SetHue(355);
    rec.Log.clear();
    Wheel(*w, 120);
    EXPECT_EQ(w->Hue(), 360); // clamped, and still notified
    EXPECT_EQ(rec.Count("change"), 1);
}

TEST_F(TrackBarPicker, AHandledWheelEventSkipsTheBuiltInStep)
{
    auto w = Shown(std::make_unique<THColorPicker>());
    ASSERT_TRUE(w);
    w->SetHue(100);
    Recorder rec(*w);
    int offered = 0;
    w->OnMouseWheel = [&](QObject*, TShiftState, int, QPoint, bool& handled) {
        ++offered;
        handled = true;
    };
    EXPECT_TRUE(Wheel(*w, 120));
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(w->Hue(), 100);
    EXPECT_TRUE(rec.Log.empty());

    // An owner's own up/down handler replaces the built-in one.
    w->OnMouseWheel = nullptr;
    int ownerSteps = 0;
    w->OnMouseWheelUp = [&](QObject*, TShiftState, QPoint, bool& handled) {
        ++ownerSteps;
        handled = true;
    };
    Wheel(*w, 120);
    EXPECT_EQ(ownerSteps, 1);
    EXPECT_EQ(w->Hue(), 100);
    EXPECT_TRUE(rec.Log.empty());
    Wheel(*w, -120); // the built-in down step is still in place
    EXPECT_EQ(w->Hue(), 99);
}

TEST_F(TrackBarPicker, HintBesideThePointerWithTheCurrentValue)
{
    Probe<THColorPicker> h;
    h.SetHue(180);
    THintInfo info;
    info.CursorPos = QPoint(100, 5);
    ASSERT_TRUE(h.DoHintShow(info));
    EXPECT_EQ(info.HintStr, "Hue: 180");
    EXPECT_EQ(info.HintPos, h.mapToGlobal(QPoint(92, 24)));
    EXPECT_EQ(info.ReshowTimeout, 1);
    EXPECT_EQ(info.HideTimeout, 5000);

    auto v = MixerSlider<Probe<TVColorPicker>>();
    info.CursorPos = QPoint(5, 50);
    ASSERT_TRUE(v->DoHintShow(info));
    EXPECT_EQ(info.HintStr, "Value: 255");
    EXPECT_EQ(info.HintPos, v->mapToGlobal(QPoint(28, 42)));

    h.SetShowHint(false);
    EXPECT_FALSE(h.DoHintShow(info));
}

TEST_F(TrackBarPicker, AShowingHintFollowsTheValue)
{
    auto w = Shown(std::make_unique<THColorPicker>());
    ASSERT_TRUE(w);
    QTest::mouseMove(w.get(), QPoint(50, 5)); // the pointer rests on the control
    QHelpEvent help(QEvent::ToolTip, QPoint(50, 5), w->mapToGlobal(QPoint(50, 5)));
    QApplication::sendEvent(w.get(), &help);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "Hue: 0");
    w->SetHue(42);
    EXPECT_EQ(QToolTip::text(), "Hue: 42");
    KeyPress(*w, Qt::Key_Right);
    EXPECT_EQ(QToolTip::text(), "Hue: 43");
    QToolTip::hideText();
}

TEST_F(TrackBarPicker, AHintStandsExactlyWhereAskedAndStaysThroughAWheelNotch)
{
    auto w = Shown(MixerSlider<TVColorPicker>());
    ASSERT_TRUE(w);
    QTest::mouseMove(w.get(), QPoint(5, 50));
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 50), w->mapToGlobal(QPoint(5, 50)));
    QApplication::sendEvent(w.get(), &help);
    ASSERT_TRUE(QToolTip::isVisible());
    auto tipPos = [] {
        const QWidget* tip = VisibleToolTipWindow();
        return tip ? tip->pos() : QPoint(-1, -1);
    };
    // (W + 2, Y - 8) in client coordinates, on the screen.
    EXPECT_EQ(tipPos(), w->mapToGlobal(QPoint(w->width() + 2, 42)));
    const int before = w->Value();
    Wheel(*w, -120);
    ASSERT_NE(w->Value(), before);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Value: %1").arg(w->Value()));
    QToolTip::hideText();
}

} // namespace
} // namespace tw
