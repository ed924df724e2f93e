// The mixers drive the current chip, and every readout gives the colour back to the mixers.
#include "MainFixture.h"

#include "pickers/HColorPicker.h"
#include "pickers/HSColorPicker.h"
#include "pickers/HSLColorPicker.h"
#include "pickers/HTMLColors.h"
#include "pickers/HexaColorPicker.h"
#include "pickers/LColorPicker.h"
#include "pickers/RGBHSLUtils.h"
#include "pickers/RGBHSVUtils.h"
#include "pickers/SColorPicker.h"
#include "pickers/SLColorPicker.h"
#include "pickers/SLHColorPicker.h"
#include "pickers/VColorPicker.h"
#include "toolkit/PageControl.h"

#include <QWheelEvent>
#include <array>
#include <memory>
#include <utility>

using namespace tw;

namespace twtest {

namespace {

// Drives the main form's mixer pages with synthetic mouse, wheel and key events and checks that
// the current chip, the readout texts and the pickers end up agreeing. A test creates the form,
// then either sets Platform.Cursor and runs Tick for a chip that follows the screen, or calls
// SetChip for a grabbed chip of a known colour. Input then goes to a picker, and its colour is
// expected in the chip and from there in the other controls. The form's Tracking flags tie the
// steps together: they are up while a press or key is held, and must be down after the release or
// after a wheel step.
constexpr int kHexPage = 0, kRainbowPage = 1, kHuePage = 2, kSlidersPage = 3;

// The turn goes into the vertical angle delta, where 120 is one notch of an ordinary wheel;
// positive is forward, away from the user. The event is aimed at the middle of the widget.
void Wheel(QWidget* w, int delta)
{
    const QPointF local(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    // The event lives on the stack, so it is sent and not posted: the handlers have finished by
    // the time this returns, and callers can check results on the next line.
    QApplication::sendEvent(w, &e);
}

TColor HSVColor(int h, int s, int v) { return ColorFromHSV(h, s, v); }

// A move event names no button of its own; held says which buttons are down during it.
// Qt::LeftButton makes it a drag and Qt::NoButton a plain hover.
void Move(QWidget* w, QPoint p, Qt::MouseButtons held)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Client point of the centre of colour cell j.
QPoint CellPoint(const THexaColorPicker& hex, int j)
{
    // at() checks the index, so a cell number past the end throws instead of reading outside the
    // list.
    const TCombCell& c = hex.ColorCells().at(size_t(j));
    // Cell positions count from the corner of HexRect and leave out the radius, so both are added.
    // With X = 10, a radius of 5 and Left = 4, the client x is 19.
    return {c.X + hex.HexRadius() + hex.HexRect().Left, c.Y + hex.HexRadius() + hex.HexRect().Top};
}

// The colour the control shows at p right now.
TColor PaintedAt(QWidget* w, QPoint p) { return FromQRgb(w->grab().toImage().pixel(p)); }

} // namespace

class MainMixersTest : public MainFormTest {
protected:
    // For tests that need the Sliders page on screen. Whatever the page switch queued is run here,
    // so that a test's first press or tick does not meet it halfway.
    TfrmMain& CreateOnSliders()
    {
        TfrmMain& f = Create();
        f.pagesMixer->SetActivePageIndex(kSlidersPage);
        QCoreApplication::processEvents();
        return f;
    }

    // Grabs the current chip with the given colour and shows it everywhere, as typed entry does.
    void SetChip(TColor c)
    {
        // Grabbing comes first because a live chip takes its colour from the screen at the next
        // tick, which would replace the one set here. The form must exist already, so Create has
        // to run before this.
        Grab();
        Form->CurrentChip->SetColor(c);
        Form->SampleCurrentColor();
        // The argument forces the readout, so the controls are refreshed without waiting for a
        // tick.
        Form->UpdateColorReadout(true);
    }

    // What every readout leaves in the HSV sliders and numbers.
    void ExpectHsvShown(int h, int s, int v)
    {
        // Hue is in degrees up to 360, saturation and value run from 0 to 255. The three sliders
        // hold three components each, so nine figures are compared, and then the three number
        // fields.
        TfrmMain& f = *Form;
        EXPECT_EQ(f.HueColorPicker->Hue(), h);
        EXPECT_EQ(f.SatColorPicker->Saturation(), s);
        EXPECT_EQ(f.ValColorPicker->Value(), v);
        // Each slider's gradient is that of the other two sliders' components.
        EXPECT_EQ(f.HueColorPicker->Saturation(), s);
        EXPECT_EQ(f.HueColorPicker->Value(), v);
        EXPECT_EQ(f.SatColorPicker->Hue(), h);
        EXPECT_EQ(f.SatColorPicker->Value(), v);
        EXPECT_EQ(f.ValColorPicker->Hue(), h);
        EXPECT_EQ(f.ValColorPicker->Saturation(), s);
        EXPECT_EQ(f.txtHue->Text(), QString::number(h));
        EXPECT_EQ(f.txtSaturation->Text(), QString::number(s));
        EXPECT_EQ(f.txtValue->Text(), QString::number(v));
    }
};

TEST_F(MainMixersTest, EveryReadoutGivesTheColourToTheHsvSlidersAndNumbersOnAnyPage)
{
    TfrmMain& f = Create();
    // Page 0 is the hexagon, so the HSV sliders are hidden for the whole test and must be kept up
    // to date all the same.
    ASSERT_EQ(f.pagesMixer->ActivePageIndex(), 0);
    // A live chip: the tick's readout.
    Platform.Cursor = {255, 128};
    Tick();
    int h, s, v;
    // The fixture's screen gives red from x, green from y and a blue of 0x40 here, so the pointer
    // at (255, 128) reads as RGB(255, 128, 64). That is value 255, saturation 191 and a hue of
    // about 20.
    HSVFromRGB(255, 128, 0x40, h, s, v);
    ExpectHsvShown(h, s, v);
    // A forced readout of a grabbed chip.
    SetChip(RGB(0, 0, 255));
    ExpectHsvShown(240, 255, 255);
    SetChip(RGB(0, 0, 0));
    // Black has neither hue nor saturation, and both are shown as 0 instead of keeping the 240 and
    // 255 of the blue before it.
    ExpectHsvShown(0, 0, 0);
}

TEST_F(MainMixersTest, PressingAnHsvSliderGrabsALiveChipAndGivesItTheSlidersColour)
{
    TfrmMain& f = CreateOnSliders();
    Platform.Cursor = {200, 100};
    Tick();
    // The press below has to be what grabs the chip, so the chip must still be live here.
    ASSERT_FALSE(f.IsChipGrabbed(1));
    QTest::mousePress(f.ValColorPicker, Qt::LeftButton, Qt::NoModifier, QPoint(13, 100));
    EXPECT_TRUE(f.TrackingHSLSliders);
    EXPECT_TRUE(f.IsChipGrabbed(1));
    EXPECT_EQ(f.CurrentChip->Caption(), QStringLiteral("Grab"));
    const int h = f.HueColorPicker->Hue(), s = f.SatColorPicker->Saturation(), v = f.ValColorPicker->Value();
    // The chip was reading a colour whose largest channel is 200, so its value was 200; anything
    // lower shows that the press moved the arrow.
    EXPECT_LT(v, 200); // the arrow went where the press was, well below the top
    // The expected colour is built from all three sliders, so it also fails if the press disturbed
    // the hue or the saturation.
    const TColor c = HSVColor(h, s, v);
    EXPECT_EQ(f.CurrentChip->Color(), c);
    EXPECT_EQ(f.pntMagnify->CurColor(), c);
    EXPECT_EQ(WrittenCaption(), QStringLiteral("Tintwise - ") + f.txtRGB->Text());
    EXPECT_EQ(f.txtValue->Text(), QString::number(v));
    QTest::mouseRelease(f.ValColorPicker, Qt::LeftButton, Qt::NoModifier, QPoint(13, 100));
    EXPECT_FALSE(f.TrackingHSLSliders);
}

// A grey has no hue to read back, so a readout that set the sliders from the chip during the drag
// would throw the hue to 0. The test holds the button down across a move to show that it doesn't.
TEST_F(MainMixersTest, DraggingTheHueSliderOverAGreyKeepsTheHueUnderTheMouse)
{
    TfrmMain& f = CreateOnSliders();
    SetChip(RGB(128, 128, 128));
    ASSERT_EQ(f.HueColorPicker->Hue(), 0);
    QTest::mousePress(f.HueColorPicker, Qt::LeftButton, Qt::NoModifier, QPoint(13, 40));
    const int pressed = f.HueColorPicker->Hue();
    // The hue must have left 0, or the later checks could not tell a kept hue from one reset by
    // the readout.
    ASSERT_GT(pressed, 0);
    QMouseEvent move(QEvent::MouseMove, QPointF(13, 90), f.HueColorPicker->mapToGlobal(QPointF(13, 90)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.HueColorPicker, &move);
    const int dragged = f.HueColorPicker->Hue();
    // The hue slider grows downwards: y = 90 gives a higher hue than y = 40.
    EXPECT_GT(dragged, pressed);
    // The chip stays grey (no saturation) while the slider and its number keep the hue.
    EXPECT_EQ(f.CurrentChip->Color(), RGB(128, 128, 128));
    EXPECT_EQ(f.txtHue->Text(), QString::number(dragged));
    QTest::mouseRelease(f.HueColorPicker, Qt::LeftButton, Qt::NoModifier, QPoint(13, 90));
    // Released, the next readout takes the sliders from the colour again.
    f.UpdateColorReadout(true);
    EXPECT_EQ(f.HueColorPicker->Hue(), 0);
}

TEST_F(MainMixersTest, DraggingARgbSliderSetsThatChannelOfTheChip)
{
    TfrmMain& f = CreateOnSliders();
    SetChip(RGB(10, 20, 30));
    QTest::mousePress(f.GreenColorPicker, Qt::LeftButton, Qt::NoModifier, QPoint(13, 20));
    const int green = f.GreenColorPicker->Value();
    // The green slider runs the other way from the hue slider, with its high end at the top, so a
    // press at y = 20 lands above 200.
    ASSERT_GT(green, 200);
    // RGB takes bytes, hence the cast of the slider's int. Red 10 and blue 30 must come through
    // untouched.
    EXPECT_EQ(f.CurrentChip->Color(), RGB(10, std::uint8_t(green), 30));
    EXPECT_EQ(f.txtDecG->Text(), QString::number(green));
    QMouseEvent move(QEvent::MouseMove, QPointF(13, 120), f.GreenColorPicker->mapToGlobal(QPointF(13, 120)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.GreenColorPicker, &move);
    const int lower = f.GreenColorPicker->Value();
    EXPECT_LT(lower, green);
    EXPECT_EQ(f.CurrentChip->Color(), RGB(10, std::uint8_t(lower), 30));
    QTest::mouseRelease(f.GreenColorPicker, Qt::LeftButton, Qt::NoModifier, QPoint(13, 120));
    EXPECT_FALSE(f.TrackingRGBSliders);
    // Moving without the button held changes nothing.
    QMouseEvent hover(QEvent::MouseMove, QPointF(13, 20), f.GreenColorPicker->mapToGlobal(QPointF(13, 20)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // This goes to y = 20, where the earlier press gave a green above 200, so a hover mistaken for
    // a drag would show up clearly in the chip.
    QApplication::sendEvent(f.GreenColorPicker, &hover);
    EXPECT_EQ(f.CurrentChip->Color(), RGB(10, std::uint8_t(lower), 30));
}

TEST_F(MainMixersTest, RgbSlidersFollowTheScreenOnlyWhileTheirPageShows)
{
    TfrmMain& f = Create();
    Platform.Cursor = {30, 40};
    Tick();
    // The starting figures don't matter; they are only noted so that the next tick can be shown to
    // leave them alone while the hexagon page is in front.
    const int red = f.RedColorPicker->Value(), green = f.GreenColorPicker->Value();
    Platform.Cursor = {90, 70};
    Tick();
    EXPECT_EQ(f.CurrentChip->Color(), ScreenColorAt(90, 70));
    EXPECT_EQ(f.RedColorPicker->Value(), red);
    EXPECT_EQ(f.GreenColorPicker->Value(), green);
    // Shown, the page catches up at once; then the sliders follow every tick.
    f.pagesMixer->SetActivePageIndex(kSlidersPage);
    // No tick and no event processing comes between the page switch and these checks, so showing
    // the page must itself hand the chip's colour to the sliders.
    EXPECT_EQ(f.RedColorPicker->Value(), 90);
    EXPECT_EQ(f.GreenColorPicker->Value(), 70);
    EXPECT_EQ(f.BlueColorPicker->Value(), 0x40);
    Platform.Cursor = {120, 7};
    Tick();
    EXPECT_EQ(f.RedColorPicker->Value(), 120);
    EXPECT_EQ(f.GreenColorPicker->Value(), 7);
    EXPECT_EQ(f.BlueColorPicker->Value(), 0x40);
}

TEST_F(MainMixersTest, OneWheelEventIsOneStepInTheSlidersDirectionAndClampsAtTheEnds)
{
    TfrmMain& f = CreateOnSliders();
    // One row is one wheel event on one slider. The reader returns only the component that slider
    // steps, while chip is the whole colour expected afterwards, which catches a change in the
    // other components.
    struct Case {
        const char* name;
        QWidget* slider;
        TColor start;
        int delta;
        std::function<int()> read;
        int expected;
        TColor chip;
    };
    auto hue = [&] { return f.HueColorPicker->Hue(); };
    auto sat = [&] { return f.SatColorPicker->Saturation(); };
    auto val = [&] { return f.ValColorPicker->Value(); };
    auto red = [&] { return f.RedColorPicker->Value(); };
    auto blue = [&] { return f.BlueColorPicker->Value(); };
    // Start colour (200, 100, 50): hue 20, saturation 191, value 200.
    const TColor c = RGB(200, 100, 50);
    // Forward raises value, red and blue but lowers hue and saturation. The size of the turn does
    // not count: -360 is three notches in one event and still takes value from 200 to 199. The
    // rows at 0 and 255 step outwards from the end and must leave the chip as it was.
    const Case cases[] = {
        {"value forward", f.ValColorPicker, c, 120, val, 201, HSVColor(20, 191, 201)},
        {"value backward, a big turn is one step", f.ValColorPicker, c, -360, val, 199,
         HSVColor(20, 191, 199)},
        {"value at the top", f.ValColorPicker, RGB(255, 0, 0), 120, val, 255, RGB(255, 0, 0)},
        {"hue forward lowers it", f.HueColorPicker, c, 120, hue, 19, HSVColor(19, 191, 200)},
        {"hue backward raises it", f.HueColorPicker, c, -120, hue, 21, HSVColor(21, 191, 200)},
        {"hue at 0", f.HueColorPicker, RGB(255, 0, 0), 120, hue, 0, RGB(255, 0, 0)},
        {"saturation forward lowers it", f.SatColorPicker, c, 120, sat, 190, HSVColor(20, 190, 200)},
        {"saturation at the top", f.SatColorPicker, RGB(255, 0, 0), -120, sat, 255, RGB(255, 0, 0)},
        {"red forward", f.RedColorPicker, c, 120, red, 201, RGB(201, 100, 50)},
        {"blue backward", f.BlueColorPicker, c, -120, blue, 49, RGB(200, 100, 49)},
        {"blue at 0", f.BlueColorPicker, RGB(200, 100, 0), -120, blue, 0, RGB(200, 100, 0)},
    };
    for (const Case& k : cases) {
        // Each row starts again from its own colour, so steps do not add up from one row to the
        // next.
        SetChip(k.start);
        f.tabSlidersShow();
        Wheel(k.slider, k.delta);
        EXPECT_EQ(k.read(), k.expected) << k.name;
        EXPECT_EQ(f.CurrentChip->Color(), k.chip) << k.name;
        // No button release follows a wheel step, so the step has to lower the flag it raised; a
        // flag left up would keep later readouts away from the sliders.
        EXPECT_FALSE(f.TrackingHSLSliders || f.TrackingRGBSliders) << k.name;
    }
}

TEST_F(MainMixersTest, TheWheelGrabsALiveChip)
{
    TfrmMain& f = CreateOnSliders();
    Platform.Cursor = {200, 100};
    Tick();
    Wheel(f.RedColorPicker, 120);
    EXPECT_TRUE(f.IsChipGrabbed(1));
    // The screen under the pointer was (200, 100, 0x40): red goes up one step and the other two
    // channels stay as sampled.
    EXPECT_EQ(f.CurrentChip->Color(), RGB(201, 100, 0x40));
    // 201 is C9, 100 is 64, and the blue is 0x40 already.
    EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("C96440"));
}

TEST_F(MainMixersTest, UpAndDownOnAFocusedSliderStepTheChipAndLeftRightOnlyNudgeThePointer)
{
    TfrmMain& f = CreateOnSliders();
    SetChip(RGB(100, 150, 200));
    // Arrow keys can also nudge the screen pointer, as the Right key does further down, so its
    // position is kept to show that Up and Down on a slider leave it alone.
    const QPoint cursor = Platform.Cursor;
    f.RedColorPicker->setFocus();
    QTest::keyPress(f.RedColorPicker, Qt::Key_Up);
    // For the keyboard the flag lasts from key press to key release, just as it lasts from button
    // down to button up for the mouse.
    EXPECT_TRUE(f.TrackingRGBSliders);
    QTest::keyRelease(f.RedColorPicker, Qt::Key_Up);
    EXPECT_FALSE(f.TrackingRGBSliders);
    EXPECT_EQ(f.CurrentChip->Color(), RGB(101, 150, 200));
    QTest::keyClick(f.RedColorPicker, Qt::Key_Down);
    QTest::keyClick(f.RedColorPicker, Qt::Key_Down);
    // Red went from 100 to 101 with Up, and two Downs bring it to 99.
    EXPECT_EQ(f.CurrentChip->Color(), RGB(99, 150, 200));
    EXPECT_EQ(Platform.Cursor, cursor);

    f.ValColorPicker->setFocus();
    QTest::keyClick(f.ValColorPicker, Qt::Key_Down);
    int h, s, v;
    HSVFromRGB(99, 150, 200, h, s, v);
    // The expected colour comes from the chip's RGB turned into HSV, with value lowered from 200
    // to 199. Going through HSVColor gives the check the same rounding as the conversion back.
    EXPECT_EQ(f.CurrentChip->Color(), HSVColor(h, s, v - 1));
    EXPECT_EQ(Platform.Cursor, cursor);

    // Across the axis: a live chip stays live and keeps following the screen.
    f.ToggleGrab();
    // Toggling the grab made the chip live again; the tick gives it a fresh screen colour to
    // compare with after the nudge.
    Tick();
    const TColor live = f.CurrentChip->Color();
    f.GreenColorPicker->setFocus();
    QTest::keyClick(f.GreenColorPicker, Qt::Key_Right);
    // Left and Right lie across a vertical slider, so the key goes to the pointer instead: one
    // pixel to the right, with the slider losing the focus and the chip neither grabbed nor
    // recoloured.
    EXPECT_EQ(Platform.Cursor, cursor + QPoint(1, 0));
    EXPECT_NE(QApplication::focusWidget(), f.GreenColorPicker);
    EXPECT_FALSE(f.IsChipGrabbed(1));
    EXPECT_EQ(f.CurrentChip->Color(), live);
    EXPECT_FALSE(f.TrackingRGBSliders);
}

TEST_F(MainMixersTest, AnyOtherKeyEndsTheTracking)
{
    TfrmMain& f = CreateOnSliders();
    f.HueColorPicker->setFocus();
    // Only the press is sent, with no release, so the flag is still up when the other key arrives
    // and that key alone must bring it down.
    QTest::keyPress(f.HueColorPicker, Qt::Key_Down);
    ASSERT_TRUE(f.TrackingHSLSliders);
    QTest::keyPress(f.HueColorPicker, Qt::Key_A);
    EXPECT_FALSE(f.TrackingHSLSliders);
}

TEST_F(MainMixersTest, ATickInsideAnApplyFindsTheChipGrabbedAndANestedRunCompletes)
{
    TfrmMain& f = CreateOnSliders();
    Platform.Cursor = {10, 20};
    Tick();
    // The three sliders are set directly, so that the press handler called below has a known
    // colour, (40, 50, 60), to apply. The chip itself still follows the screen at this point.
    f.RedColorPicker->SetValue(40);
    f.GreenColorPicker->SetValue(50);
    f.BlueColorPicker->SetValue(60);
    // Waiting when the apply processes messages: the pointer moved, a tick, and another slider step.
    int ticks = 0;
    // The lambda is queued, not run now, and waits until the press handler processes messages in
    // the middle of its apply. It captures locals by reference, which holds because the handler is
    // called before the test returns.
    QMetaObject::invokeMethod(
        &f,
        [&] {
            Platform.Cursor = {300, 200};
            f.timTintwiseTimer();
            ++ticks;
            // The pointer now stands over a different colour, but the apply had already grabbed
            // and coloured the chip before it processed messages, so the tick has nothing to
            // sample.
            EXPECT_EQ(f.CurrentChip->Color(), RGB(40, 50, 60)); // the tick changed nothing
            f.RedColorPicker->SetValue(70);
            bool handled = false;
            // A second apply starts inside the first. Red was just set to 70 and one forward step
            // makes it 71, and this inner colour has to survive the end of the outer run.
            f.RGBSliderMouseWheel(f.RedColorPicker, 0, 120, QPoint(), handled);
            EXPECT_TRUE(handled);
        },
        Qt::QueuedConnection);
    f.RGBSliderMouseDown(f.RedColorPicker, TMouseButton::mbLeft, ssLeft, 5, 5);
    // Exactly one run, finished before the handler returned, proves that the tick and the wheel
    // step really happened inside the apply and not after it.
    EXPECT_EQ(ticks, 1);
    // The outer run ended with the readout of the nested run's colour, shown everywhere.
    EXPECT_EQ(f.CurrentChip->Color(), RGB(71, 50, 60));
    EXPECT_EQ(f.pntMagnify->CurColor(), RGB(71, 50, 60));
    // 71, 50 and 60 are 47, 32 and 3C in hex.
    EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("47323C"));
    EXPECT_EQ(f.RedColorPicker->Value(), 71);
    // The nested wheel step left the family marked as the press had: the button is still down.
    EXPECT_TRUE(f.TrackingRGBSliders);
    // Only the mouse-up ends the press, so the flag that the nested wheel step had to leave up
    // goes down here.
    f.RGBSliderMouseUp(f.RedColorPicker, TMouseButton::mbLeft, 0, 5, 5);
    EXPECT_FALSE(f.TrackingRGBSliders);
}

TEST_F(MainMixersTest, ClickingAHexagonCellGrabsALiveChipAndGivesItTheCellsColour)
{
    TfrmMain& f = Create();
    ASSERT_EQ(f.pagesMixer->ActivePageIndex(), kHexPage);
    Platform.Cursor = {200, 100};
    Tick();
    THexaColorPicker* hex = f.HexColorPicker;
    // Cells 3 and 40 are used below, so the size is checked before the list is indexed.
    ASSERT_EQ(hex->ColorCells().size(), size_t(127));
    const QPoint p1 = CellPoint(*hex, 3), p2 = CellPoint(*hex, 40);
    const TColor c1 = hex->ColorCells()[3].Color, c2 = hex->ColorCells()[40].Color;
    // Two cells of the same colour would make the drag checks pass without any change of cell.
    ASSERT_NE(c1, c2);
    Move(hex, p1, Qt::NoButton);
    QTest::mousePress(hex, Qt::LeftButton, Qt::NoModifier, p1);
    EXPECT_TRUE(f.TrackingHexColorPicker);
    EXPECT_TRUE(f.IsChipGrabbed(1));
    EXPECT_EQ(f.CurrentChip->Caption(), QStringLiteral("Grab"));
    EXPECT_EQ(f.CurrentChip->Color(), c1);
    EXPECT_EQ(f.txtRGB->Text(), ColorToHexText(c1));
    EXPECT_EQ(WrittenCaption(), QStringLiteral("Tintwise - ") + ColorToHexText(c1));
    // Dragging to another cell: the hexagon selects it after the move was reported; while the button is
    // held a readout leaves the hexagon alone, and the next move gives the chip the new cell.
    Move(hex, p2, Qt::LeftButton);
    ASSERT_EQ(hex->SelectedColor(), c2);
    // The chip lags one move behind here: the hexagon has already selected the second cell, but
    // its report went out while the first was still selected.
    EXPECT_EQ(f.CurrentChip->Color(), c1);
    f.UpdateColorReadout(true);
    EXPECT_EQ(hex->SelectedColor(), c2);
    // A second move to the same point reports again, now with the new cell selected, and the chip
    // catches up.
    Move(hex, p2, Qt::LeftButton);
    EXPECT_EQ(f.CurrentChip->Color(), c2);
    QTest::mouseRelease(hex, Qt::LeftButton, Qt::NoModifier, p2);
    EXPECT_FALSE(f.TrackingHexColorPicker);
    EXPECT_EQ(hex->SelectedColor(), c2);
}

TEST_F(MainMixersTest, AHexagonWithoutAColourGivesTheChipNone)
{
    TfrmMain& f = Create();
    THexaColorPicker* hex = f.HexColorPicker;
    SetChip(RGB(1, 2, 3)); // in no cell
    // Cell 0 stands for no selection. The colour must not match a cell, or the hexagon would have
    // a colour to give and the test would show nothing.
    ASSERT_EQ(hex->SelectedCell(), 0);
    // An intensity step leaves no cell selected: the hexagon holds no colour.
    Wheel(hex, -120);
    // The intensity drops from 100 to 99 even with nothing selected; only the chip is left out of
    // the step.
    EXPECT_EQ(hex->Intensity(), 99);
    EXPECT_EQ(f.CurrentChip->Color(), RGB(1, 2, 3));
    EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("010203"));
    // A press between cells, inside the hexagon's area.
    QPoint gap;
    // Looks row by row for the first point that counts as over the cells but hovers no colour. The
    // break leaves only the inner loop, and the outer one stops on the isNull test. A point at (0,
    // 0) would read as not found, because that is what isNull means.
    for (int y = hex->HexRect().Top; y < hex->HexRect().Bottom && gap.isNull(); ++y)
        for (int x = hex->HexRect().Left; x < hex->HexRect().Right; ++x) {
            Move(hex, {x, y}, Qt::NoButton);
            if (hex->IsOverCells() && hex->GetHoverColor() == clNone) {
                gap = {x, y};
                break;
            }
        }
    ASSERT_FALSE(gap.isNull());
    f.tabHexShow();
    QTest::mousePress(hex, Qt::LeftButton, Qt::NoModifier, gap);
    EXPECT_EQ(f.CurrentChip->Color(), RGB(1, 2, 3));
    QTest::mouseRelease(hex, Qt::LeftButton, Qt::NoModifier, gap);
}

TEST_F(MainMixersTest, ClickingASquareGivesTheChipItsColour)
{
    TfrmMain& f = Create();
    Platform.Cursor = {200, 100};
    Tick();
    struct Case {
        int page;
        QWidget* square;
        std::function<TColor()> picker;
        // Points at the form's own flag, so each check reads its state at that moment and not a
        // copy taken when the table was built.
        const bool* tracking;
        // The Rainbow square is painted at the bar's middle luminance: there the chip takes exactly the
        // pixel under the click.
        bool painted;
    };
    const Case cases[] = {
        {kRainbowPage, &f.HSLColorPicker->HSSquare(), [&] { return f.HSLColorPicker->SelectedColor(); },
         &f.TrackingHSLColorPicker, true},
        {kHuePage, &f.SLHColorPicker->SLSquare(), [&] { return f.SLHColorPicker->SelectedColor(); },
         &f.TrackingSLHColorPicker, false},
    };
    for (const Case& k : cases) {
        SetChip(RGB(255, 0, 0));
        f.pagesMixer->SetActivePageIndex(k.page);
        // Set after the page switch, because showing a page gives its picker the chip's colour and
        // with it that colour's luminance.
        if (k.painted)
            f.HSLColorPicker->SetLuminance(120);
        QCoreApplication::processEvents();
        const QPoint p(70, 40);
        // Read before the press, while the marker is not yet at this point and cannot cover the
        // pixel.
        const TColor painted = PaintedAt(k.square, p);
        const TColor before = f.CurrentChip->Color();
        QTest::mousePress(k.square, Qt::LeftButton, Qt::NoModifier, p);
        EXPECT_TRUE(*k.tracking) << k.page;
        EXPECT_TRUE(f.IsChipGrabbed(1));
        EXPECT_NE(f.CurrentChip->Color(), before) << k.page;
        EXPECT_EQ(f.CurrentChip->Color(), k.picker()) << k.page;
        if (k.painted) {
            EXPECT_EQ(f.CurrentChip->Color(), painted);
        }
        EXPECT_EQ(f.txtRGB->Text(), ColorToHexText(f.CurrentChip->Color())) << k.page;
        // Dragging on: the chip follows the square.
        const TColor pressed = f.CurrentChip->Color();
        // The move is sent twice, with the queue emptied in between, so that the chip has the new
        // colour even if the first report went out before the square took the new point.
        Move(k.square, QPoint(30, 90), Qt::LeftButton);
        QCoreApplication::processEvents();
        Move(k.square, QPoint(30, 90), Qt::LeftButton);
        EXPECT_EQ(f.CurrentChip->Color(), k.picker()) << k.page;
        EXPECT_NE(f.CurrentChip->Color(), pressed) << k.page;
        QTest::mouseRelease(k.square, Qt::LeftButton, Qt::NoModifier, QPoint(30, 90));
        EXPECT_FALSE(*k.tracking) << k.page;
    }
}

TEST_F(MainMixersTest, WheelOverTheHexagonAndTheCompositeBarsStepsOnceAndEndsTheTracking)
{
    TfrmMain& f = Create();
    THexaColorPicker* hex = f.HexColorPicker;
    // A colour taken from a cell, so the hexagon has a selection and its steps have a colour to
    // hand to the chip.
    const TColor cell = hex->ColorCells()[5].Color;
    struct Case {
        const char* name;
        int page;
        QWidget* target;
        TColor start;
        int delta;
        std::function<int()> read;
        int step; // expected change of the value read
        std::function<TColor()> picker;
    };
    // Hue 30 leaves room on both sides, so neither the forward nor the backward step meets the end
    // of the range.
    const TColor orange = HSVColor(30, 255, 255);
    const Case cases[] = {
        {"hexagon backward", kHexPage, hex, cell, -120, [&] { return hex->Intensity(); }, -1,
         [&] { return hex->SelectedColor(); }},
        {"hexagon forward at 100", kHexPage, hex, cell, 120, [&] { return hex->Intensity(); }, 0,
         [&] { return hex->SelectedColor(); }},
        {"luminance forward", kRainbowPage, &f.HSLColorPicker->LBar(), orange, 120,
         [&] { return f.HSLColorPicker->LBar().Luminance(); }, +1,
         [&] { return f.HSLColorPicker->SelectedColor(); }},
        {"luminance backward, big turn", kRainbowPage, &f.HSLColorPicker->LBar(), orange, -480,
         [&] { return f.HSLColorPicker->LBar().Luminance(); }, -1,
         [&] { return f.HSLColorPicker->SelectedColor(); }},
        {"hue forward lowers it", kHuePage, &f.SLHColorPicker->HBar(), orange, 120,
         [&] { return f.SLHColorPicker->Hue(); }, -1, [&] { return f.SLHColorPicker->SelectedColor(); }},
        {"hue backward raises it", kHuePage, &f.SLHColorPicker->HBar(), orange, -120,
         [&] { return f.SLHColorPicker->Hue(); }, +1, [&] { return f.SLHColorPicker->SelectedColor(); }},
    };
    for (const Case& k : cases) {
        f.pagesMixer->SetActivePageIndex(k.page);
        // The first row leaves the intensity at 99. It has to be back at 100 before the chip is
        // set, because the start colour was read from the cells at the beginning and the second
        // row needs the slider at its top.
        if (hex->Intensity() != 100)
            hex->SetIntensity(100);
        SetChip(k.start);
        const int before = k.read();
        Wheel(k.target, k.delta);
        EXPECT_EQ(k.read(), before + k.step) << k.name;
        EXPECT_EQ(f.CurrentChip->Color(), k.picker()) << k.name;
        // The chip changes exactly when the step is not 0. In the row already at 100 both sides
        // are false, so the colour must stay the same.
        EXPECT_EQ(f.CurrentChip->Color() != k.start, k.step != 0) << k.name;
        EXPECT_FALSE(f.TrackingHexColorPicker || f.TrackingHSLColorPicker || f.TrackingSLHColorPicker)
            << k.name;
    }
    // The hexagon's flag is down again: the next forced readout gives it the chip's colour.
    f.pagesMixer->SetActivePageIndex(kHexPage);
    SetChip(cell);
    Wheel(hex, -120);
    // Black is planted in the hexagon so that the forced readout has something to overwrite. With
    // the tracking flag still up, the readout would leave the hexagon alone and black would
    // remain.
    hex->SetSelectedColor(clBlack);
    f.UpdateColorReadout(true);
    EXPECT_EQ(hex->SelectedColor(), f.CurrentChip->Color());
}

TEST_F(MainMixersTest, EachPageCatchesUpWhenShownAndFollowsTheReadoutOnlyWhileVisible)
{
    TfrmMain& f = Create();
    const TColor c = RGB(0, 0, 255), other = RGB(255, 255, 0);
    struct Case {
        int page;
        std::function<TColor()> read;
        std::function<void(TColor)> write;
    };
    const Case cases[] = {
        {kHexPage, [&] { return f.HexColorPicker->SelectedColor(); },
         [&](TColor v) { f.HexColorPicker->SetSelectedColor(v); }},
        {kRainbowPage, [&] { return f.HSLColorPicker->SelectedColor(); },
         [&](TColor v) { f.HSLColorPicker->SetSelectedColor(v); }},
        {kHuePage, [&] { return f.SLHColorPicker->SelectedColor(); },
         [&](TColor v) { f.SLHColorPicker->SetSelectedColor(v); }},
    };
    for (const Case& k : cases) {
        // A composite holds the colour as its own figures give it back.
        k.write(c);
        const TColor asC = k.read();
        k.write(other);
        const TColor asOther = k.read();
        ASSERT_NE(asC, asOther);

        // The Sliders page is in front while the chip changes, so whichever picker the row is
        // about is hidden.
        f.pagesMixer->SetActivePageIndex(kSlidersPage);
        SetChip(c);
        EXPECT_EQ(k.read(), asOther) << k.page; // hidden: left alone
        f.pagesMixer->SetActivePageIndex(k.page);
        EXPECT_EQ(k.read(), asC) << k.page;
        // Now the page is visible: the wrong colour is planted again, and this time the readout
        // itself must replace it without a page switch.
        k.write(other);
        f.UpdateColorReadout(true);
        EXPECT_EQ(k.read(), asC) << k.page;
    }
}

// The Hue and Sliders pages build their planes and gradients only once shown: until then they must hold
// and give back their colours as usual, and their first paint must be that of a mixer on screen all along.
TEST_F(MainMixersTest, APageNeverShownHoldsItsColourAndPaintsItWhenFirstShown)
{
    TfrmMain& f = Create();
    // Far from the design's fuchsia and white, so a plane or a gradient left from them would show.
    const TColor c = HSVColor(150, 200, 180);
    SetChip(c);
    // A readout leaves the picker of a hidden page alone, so this one is given the colour by hand.
    // The HSV sliders already have it from SetChip.
    f.SLHColorPicker->SetSelectedColor(c);

    // The same mixers alone, which build at once.
    auto square = std::make_unique<TSLColorPicker>();
    // The images are compared pixel for pixel further down, so the reference needs the same size
    // as the square on the form. The same goes for the sliders' size, layout and arrow style
    // below.
    square->resize(127, 127);
    square->SetSelectedColor(c);
    const auto alone = [c](std::unique_ptr<TColorSliderPicker> s) {
        s->resize(26, 143);
        s->SetLayout(lyVertical);
        s->SetNewArrowStyle(true);
        s->SetSelectedColor(c);
        return s;
    };
    // The first of each pair belongs to the form and is only borrowed; the second is the
    // stand-alone reference, owned here and destroyed with the array.
    const std::pair<TColorSliderPicker*, std::unique_ptr<TColorSliderPicker>> sliders[] = {
        {f.HueColorPicker, alone(std::make_unique<THColorPicker>())},
        {f.SatColorPicker, alone(std::make_unique<TSColorPicker>())},
        {f.ValColorPicker, alone(std::make_unique<TVColorPicker>())},
    };

    const TSLColorPicker& hidden = f.SLHColorPicker->SLSquare();
    EXPECT_EQ(f.SLHColorPicker->SelectedColor(), square->SelectedColor());
    // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
    // commas inside them would split the macro's arguments.
    EXPECT_EQ(
        (std::array{hidden.Hue(), hidden.Saturation(), hidden.Luminance(), f.SLHColorPicker->HBar().Hue()}),
        (std::array{square->Hue(), square->Saturation(), square->Luminance(), square->Hue()}));
    // Still before either page is shown: the sliders must give back the right colour without
    // having built a gradient.
    for (const auto& [onPage, reference] : sliders)
        EXPECT_EQ(onPage->SelectedColor(), reference->SelectedColor()) << onPage->HintFormat().toStdString();

    f.pagesMixer->SetActivePageIndex(kHuePage);
    QCoreApplication::processEvents();
    // This is the square's first showing, so the grab tests the plane built from the colour it was
    // given while hidden.
    EXPECT_EQ(f.SLHColorPicker->SLSquare().grab().toImage(), square->grab().toImage());
    f.pagesMixer->SetActivePageIndex(kSlidersPage);
    QCoreApplication::processEvents();
    for (const auto& [onPage, reference] : sliders)
        EXPECT_EQ(onPage->grab().toImage(), reference->grab().toImage())
            << onPage->HintFormat().toStdString();
}

TEST_F(MainMixersTest, ArrowKeysOnAFocusedHexagonOrSquareStepTheChipWithoutMovingThePointer)
{
    TfrmMain& f = Create();
    Platform.Cursor = {200, 100};
    Tick();
    const QPoint cursor = Platform.Cursor;
    struct Case {
        int page;
        QWidget* focus;
        std::function<TColor()> picker;
    };
    const Case cases[] = {
        {kHexPage, f.HexColorPicker, [&] { return f.HexColorPicker->SelectedColor(); }},
        {kRainbowPage, &f.HSLColorPicker->HSSquare(), [&] { return f.HSLColorPicker->SelectedColor(); }},
        {kHuePage, &f.SLHColorPicker->SLSquare(), [&] { return f.SLHColorPicker->SelectedColor(); }},
    };
    for (const Case& k : cases) {
        f.pagesMixer->SetActivePageIndex(k.page);
        SetChip(RGB(200, 60, 90));
        QCoreApplication::processEvents();
        // A click puts the marker somewhere inside first.
        QTest::mouseClick(k.focus, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
        QCoreApplication::processEvents();
        // The keys below are sent straight to the widget, so this makes sure that the click really
        // gave it the focus a user would need.
        ASSERT_EQ(QApplication::focusWidget(), k.focus) << k.page;
        // The keys walk a small loop and then step right once more, so each direction is tried and
        // the marker stays close to the click, away from the edges where a step might change
        // nothing.
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right}) {
            const TColor before = f.CurrentChip->Color();
            QTest::keyClick(k.focus, key);
            EXPECT_EQ(f.CurrentChip->Color(), k.picker()) << k.page << " key " << key;
            EXPECT_NE(f.CurrentChip->Color(), before) << k.page << " key " << key;
            EXPECT_EQ(Platform.Cursor, cursor);
        }
    }
}

// A press, a single move and a release at the new place, with no second move to bring the chip up
// to date. The release has to hand over the mixer's final selection, and the wheel must then
// continue from that colour.
TEST_F(MainMixersTest, AReleaseElsewhereLeavesTheChipOnTheMixersSelectionAndTheWheelGoesOnFromThere)
{
    TfrmMain& f = Create();
    Platform.Cursor = {200, 100};
    Tick();
    THexaColorPicker* hex = f.HexColorPicker;
    struct Case {
        const char* name;
        int page;
        QWidget* target;
        QPoint from, to;
        std::function<TColor()> picker;
        QWidget* wheel; // the bar that steps the composite, or none
    };
    const Case cases[] = {
        {"hexagon", kHexPage, hex, CellPoint(*hex, 3), CellPoint(*hex, 40),
         [&] { return hex->SelectedColor(); }, nullptr},
        {"Rainbow square",
         kRainbowPage,
         &f.HSLColorPicker->HSSquare(),
         {20, 20},
         {100, 70},
         [&] { return f.HSLColorPicker->SelectedColor(); },
         &f.HSLColorPicker->LBar()},
        {"Rainbow bar",
         kRainbowPage,
         &f.HSLColorPicker->LBar(),
         {13, 30},
         {13, 100},
         [&] { return f.HSLColorPicker->SelectedColor(); },
         &f.HSLColorPicker->LBar()},
        {"Hue square",
         kHuePage,
         &f.SLHColorPicker->SLSquare(),
         {20, 20},
         {100, 70},
         [&] { return f.SLHColorPicker->SelectedColor(); },
         &f.SLHColorPicker->HBar()},
        {"Hue bar",
         kHuePage,
         &f.SLHColorPicker->HBar(),
         {13, 30},
         {13, 100},
         [&] { return f.SLHColorPicker->SelectedColor(); },
         &f.SLHColorPicker->HBar()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        f.pagesMixer->SetActivePageIndex(k.page);
        SetChip(RGB(58, 63, 198));
        QCoreApplication::processEvents();
        Move(k.target, k.from, Qt::NoButton);
        QTest::mousePress(k.target, Qt::LeftButton, Qt::NoModifier, k.from);
        QCoreApplication::processEvents();
        // Kept to prove that the move reached the mixer; without a change of selection, the
        // comparison after the release would say nothing.
        const TColor pressed = f.CurrentChip->Color();
        // One move to the other place, and the button comes up there.
        Move(k.target, k.to, Qt::LeftButton);
        QTest::mouseRelease(k.target, Qt::LeftButton, Qt::NoModifier, k.to);
        QCoreApplication::processEvents();
        EXPECT_NE(k.picker(), pressed);
        EXPECT_EQ(f.CurrentChip->Color(), k.picker());
        EXPECT_EQ(f.txtRGB->Text(), ColorToHexText(k.picker()));
        EXPECT_FALSE(f.TrackingHexColorPicker || f.TrackingHSLColorPicker || f.TrackingSLHColorPicker);
        // The hexagon has no bar, so its row ends here.
        if (!k.wheel)
            continue;
        // The next notch steps the mixer from where it was left, and the chip follows it there.
        const TColor left = f.CurrentChip->Color();
        Wheel(k.wheel, -120);
        EXPECT_EQ(f.CurrentChip->Color(), k.picker());
        const QColor a = ToQColor(left), b = ToQColor(f.CurrentChip->Color());
        // One notch may change the channels by no more than 12 in total: from (58, 63, 198) to
        // (60, 65, 200) counts as 6 and passes. A mixer that stepped from the place of the press
        // instead would normally be much further off.
        EXPECT_LE(
            std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 12)
            << ColorToHexText(left).toStdString() << " then "
            << ColorToHexText(f.CurrentChip->Color()).toStdString();
    }
}

TEST_F(MainMixersTest, AFastWheelKeepsEveryValueInRangeThoughItsStepsNest)
{
    TfrmMain& f = CreateOnSliders();
    SetChip(HSVColor(184, 200, 200));
    ASSERT_EQ(f.HueColorPicker->Hue(), 184);
    // Posted together, as a fast spin delivers them: each step's apply runs the next ones inside itself.
    auto spin = [](QWidget* w, int notches, int delta) {
        const QPointF local(w->width() / 2.0, w->height() / 2.0);
        // Posted events are deleted by Qt after delivery, so each one is made with new. All of
        // them are queued before any is handled, which is what lets the steps nest.
        for (int i = 0; i < notches; ++i)
            QCoreApplication::postEvent(w, new QWheelEvent(local, w->mapToGlobal(local), QPoint(),
                                                           QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                                                           Qt::NoScrollPhase, false));
        QCoreApplication::processEvents();
    };
    spin(f.HueColorPicker, 400, -120); // backward raises the hue
    // 184 plus 400 steps would be 584, so the slider must stop at 360. It stays at 360 and does
    // not wrap to 0, although both stand for the same colour.
    EXPECT_EQ(f.HueColorPicker->Hue(), 360);
    EXPECT_EQ(f.txtHue->Text(), QStringLiteral("360"));
    EXPECT_EQ(f.CurrentChip->Color(), HSVColor(360, 200, 200));
    EXPECT_FALSE(f.TrackingHSLSliders);

    // A composite's cached hue does not run on past the end either: one notch back moves the bar at once.
    f.pagesMixer->SetActivePageIndex(kHuePage);
    SetChip(HSVColor(2, 255, 255));
    // From hue 2, fifty steps down would reach -48. Had the composite counted on past 0, the
    // single notch back would only bring it to -47 and the bar would not move.
    spin(&f.SLHColorPicker->HBar(), 50, 120); // forward lowers the hue
    EXPECT_EQ(f.SLHColorPicker->Hue(), 0);
    spin(&f.SLHColorPicker->HBar(), 1, -120);
    EXPECT_EQ(f.SLHColorPicker->Hue(), 1);
    // The composite and its bar each hold a hue, and the two must agree after the step.
    EXPECT_EQ(f.SLHColorPicker->HBar().Hue(), 1);
    EXPECT_FALSE(f.TrackingSLHColorPicker);
}

TEST_F(MainMixersTest, TheRainbowPageSpansTheWholeHueCircleAndGivesBackWhatItShows)
{
    TfrmMain& f = Create();
    // The Hue page's square has set the program-wide ranges already.
    ASSERT_EQ(HueRange, 360);
    f.pagesMixer->SetActivePageIndex(kRainbowPage);
    QCoreApplication::processEvents();
    const QImage& plane = f.HSLColorPicker->HSSquare().Plane();
    int purples = 0;
    for (int x = 0; x < plane.width(); ++x) {
        const QColor c = plane.pixelColor(x, 0);
        // The comparison adds 1 for each column that is strong in red and blue and weak in green.
        // These purples lie near hue 300, so a plane that stopped short of the full circle would
        // have too few of them.
        purples += c.red() > 200 && c.blue() > 200 && c.green() < 60;
    }
    EXPECT_GT(purples, 10);
    for (const TColor c : {RGB(0, 0, 255), RGB(255, 0, 255), RGB(255, 128, 192), RGB(58, 63, 198)}) {
        SetChip(c);
        QCoreApplication::processEvents();
        // The match must be exact, with no tolerance: taking the colour apart into the page's
        // figures and putting it together again may not lose a single step in any channel.
        EXPECT_EQ(f.HSLColorPicker->SelectedColor(), c) << ColorToHexText(c).toStdString();
        EXPECT_EQ(f.CurrentChip->Color(), c);
        const QPoint marker = f.HSLColorPicker->HSSquare().Marker();
        // Fully saturated colours put the marker at the edge of the plane, and it must still lie
        // inside the widget.
        EXPECT_TRUE(f.HSLColorPicker->HSSquare().rect().contains(marker)) << ColorToHexText(c).toStdString();
    }
}

} // namespace twtest
