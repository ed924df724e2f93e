// The window itself: design layout, minimum width, minimise and restore, the status link, the panels.
#include "MainFixture.h"

#include "pickers/HColorPicker.h"
#include "pickers/HexaColorPicker.h"
#include "pickers/SColorPicker.h"
#include "pickers/VColorPicker.h"
#include "toolkit/CheckBox.h"
#include "toolkit/GroupBox.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"
#include "toolkit/PageControl.h"
#include "toolkit/Panel.h"
#include "toolkit/SpeedButton.h"
#include "toolkit/StatusBar.h"
#include "toolkit/Timer.h"
#include "toolkit/TrackBar.h"

#include <QUrl>
#include <QUrlQuery>

using namespace tw;

namespace twtest {

// Each box starts where the one above it ends: 1 + 41 = 42, 42 + 97 = 139, and so on down to 403 +
// 201 = 604, where the status bar begins. A changed height therefore shifts the expected top of
// each box below it.
TEST_F(MainFormTest, DesignLayoutStacksTheSixBoxesAndGivesTheMagnifierTheRest)
{
    TfrmMain& f = Create();
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f.Width(), 284);
    EXPECT_EQ(f.Height(), 650);
    struct Box {
        TGroupBox* box;
        const char* caption;
        int top, height;
    };
    // Contrast is expected at 11, the height a collapsed box has, while the other five stand open.
    // Left edge and width are the same for the six, so the table leaves them out.
    for (const Box& b :
         {Box{f.grpPalettes, " Palettes ", 1, 41}, Box{f.grpChips, " Chips ", 42, 97},
          Box{f.grpColor, " Color ", 139, 58}, Box{f.grpMixer, " Mixer ", 197, 195},
          Box{f.grpContrast, " Contrast ", 392, 11}, Box{f.grpMagnify, " Magnify ", 403, 201}}) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.box->Caption(), QString::fromLatin1(b.caption));
        EXPECT_EQ(b.box->geometry(), QRect(1, b.top, 274, b.height));
    }
    EXPECT_EQ(f.statusBar->geometry(), QRect(1, 604, 274, 17));
    EXPECT_EQ(f.pntMagnify->geometry(), QRect(2, 35, 270, 164));
    EXPECT_EQ(f.statusBar->cursor().shape(), Qt::PointingHandCursor);
    // Qt gives geometry relative to the parent widget, which is why one rectangle can serve for
    // arrows that sit at different heights in the window.
    for (TImage* img : {f.imgTogglePalettes, f.imgToggleChips, f.imgToggleColor, f.imgToggleMixer,
                        f.imgToggleContrast, f.imgToggleMagnify})
        EXPECT_EQ(img->geometry(), QRect(56, 2, 9, 9));
}

TEST_F(MainFormTest, ControlsStandAtTheirDesignBounds)
{
    TfrmMain& f = Create();
    struct Case {
        QWidget* control;
        QRect bounds;
    };
    // Bounds are x, y, width and height inside each control's own parent, so rows with different
    // parents can't be compared. Within one parent they can: the six upright sliders start 31
    // apart, 26 of width and a gap of 5 (10, 41, 72, 103, 134, 165).
    const Case cases[] = {
        {f.ChipByIndex(1), {11, 15, 29, 30}},
        {f.ChipByIndex(8), {235, 15, 29, 30}},
        {f.ChipByIndex(9), {10, 47, 30, 30}},
        {f.ChipByIndex(10), {43, 47, 29, 30}},
        {f.ChipByIndex(16), {235, 47, 29, 30}},
        {f.lblCtrlH, {10, 80, 254, 12}},
        {f.txtColorCurrent, {10, 14, 109, 37}},
        {f.txtDecRGB, {170, 14, 59, 17}},
        {f.txtRGB, {170, 34, 59, 17}},
        {f.cmdSnap, {120, 14, 49, 19}},
        {f.cmdCopyDec, {230, 14, 35, 17}},
        {f.cmdCopy, {230, 34, 35, 17}},
        {f.cmdHash, {152, 34, 17, 17}},
        {f.pagesMixer, {4, 15, 265, 175}},
        {f.panColorValues, {25, 21, 184, 30}},
        {f.txtHue, {4, 11, 25, 17}},
        {f.txtDecB, {159, 11, 25, 18}},
        {f.panCMYK, {220, 124, 39, 56}},
        {f.panMagnifyTop, {2, 15, 270, 20}},
        {f.txtHiLite, {9, 1, 13, 13}},
        {f.chkHiLite, {22, 0, 50, 16}},
        {f.txtGrid, {79, 1, 13, 13}},
        {f.chkGrid, {92, 0, 42, 16}},
        {f.lblPoint, {142, 0, 32, 14}},
        {f.trkPoint, {173, 0, 23, 16}},
        {f.lblZoom, {199, 0, 19, 14}}, // left of the design's 202, so that "x36" clears the slider
        {f.trkZoom, {219, 0, 50, 16}},
        {f.HexColorPicker, {17, 31, 142, 138}},
        {f.HueColorPicker, {10, 26, 26, 143}},
        {f.SatColorPicker, {41, 26, 26, 143}},
        {f.ValColorPicker, {72, 26, 26, 143}},
        {f.RedColorPicker, {103, 26, 26, 143}},
        {f.GreenColorPicker, {134, 26, 26, 143}},
        {f.BlueColorPicker, {165, 26, 26, 143}},
    };
    // The loop reports failures from a single line, so the message adds the object name and class
    // to tell which control has moved.
    for (const Case& c : cases)
        EXPECT_EQ(c.control->geometry(), c.bounds)
            << c.control->objectName().toStdString() << " " << c.control->metaObject()->className();
    EXPECT_EQ(f.cmdSnap->toolTip(), QStringLiteral("Change the color to be the nearest web safe value"));
    EXPECT_EQ(f.cmdHash->toolTip(), QStringLiteral("Adds a '#' to the hex color when copied"));
    EXPECT_EQ(f.statusBar->toolTip(), QStringLiteral("Click to find more Graphic Arts tools"));
    const QStringList pages{"Hex", "Rainbow", "Hue", "Sliders"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.pagesMixer->tabText(i), pages[i]);
    EXPECT_EQ(f.pagesMixer->ActivePageIndex(), 0);
    // The red, green and blue sliders are value sliders of a pure hue at full saturation.
    struct Channel {
        TVColorPicker* slider;
        int hue;
    };
    // With saturation at 255 and hue 0, a value of v is the colour (v, 0, 0), so the slider's
    // value is the red channel itself. Hues 120 and 240 do the same for green and blue.
    for (const Channel c :
         {Channel{f.RedColorPicker, 0}, Channel{f.GreenColorPicker, 120}, Channel{f.BlueColorPicker, 240}}) {
        EXPECT_EQ(c.slider->Hue(), c.hue);
        EXPECT_EQ(c.slider->Saturation(), 255);
        EXPECT_EQ(c.slider->HintFormat(), QStringLiteral("Value: %v"));
        EXPECT_TRUE(c.slider->NewArrowStyle());
    }
    EXPECT_EQ(f.HueColorPicker->HintFormat(), QStringLiteral("Hue: %h"));
    EXPECT_EQ(f.SatColorPicker->HintFormat(), QStringLiteral("Saturation: %s"));
}

TEST_F(MainFormTest, NarrowerThanTheDesignWidthStopsThere)
{
    TfrmMain& f = Create();
    EXPECT_EQ(f.MinFormWidth, 284);
    struct Case {
        int asked, got;
    };
    // The handler changes its arguments in place. 283 and 284 sit on either side of the limit and
    // 400 shows that a larger width passes unchanged. The height of 50 must come back as it went
    // in, since this handler limits the width alone.
    for (const Case c : {Case{100, 284}, Case{283, 284}, Case{284, 284}, Case{400, 400}}) {
        int w = c.asked, h = 50;
        bool resize = true;
        f.FormCanResize(w, h, resize);
        EXPECT_EQ(w, c.got) << c.asked;
        EXPECT_EQ(h, 50);
    }
    // The same limit again, this time through a real resize instead of a direct call to the
    // handler.
    f.SetWidth(200);
    EXPECT_EQ(f.Width(), 284);
    // Shorter than the panels' captions and the status bar need is refused as well.
    f.SetHeight(120);
    // 650 - 201 + 11 = 460: the Magnify box gives up its height down to 11 and the other boxes
    // keep theirs.
    EXPECT_EQ(f.Height(), 650 - 201 + 11);
}

TEST_F(MainFormTest, MinimisingStopsTheLoopAndRestoringStartsIt)
{
    TfrmMain& f = Create();
    // One pass of the loop puts more than the bare program name in the title. Without it the check
    // after minimising could pass with a title that had never changed.
    Tick();
    ASSERT_TRUE(Application()->Title().startsWith(QStringLiteral("Tintwise - ")));
    ASSERT_TRUE(f.timTintwise->Enabled());
    f.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(f.timTintwise->Enabled());
    EXPECT_EQ(Application()->Title(), QStringLiteral("Tintwise"));
    EXPECT_EQ(Platform.TaskbarTitle, QStringLiteral("Tintwise"));
    f.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(f.timTintwise->Enabled());
    // Restoring enables the timer again; the title is compared after another pass of the loop has
    // run.
    Tick();
    EXPECT_EQ(Application()->Title(), f.Caption());
}

TEST_F(MainFormTest, AClickOnTheStatusBarOpensTheWebPageOnce)
{
    TfrmMain& f = Create();
    QTest::mouseClick(f.statusBar, Qt::LeftButton, {}, QPoint(150, 8));
    ASSERT_EQ(Platform.OpenedUrls.size(), 1);
    const QUrl url(Platform.OpenedUrls[0]);
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.host(), QString::fromLatin1(kWebSiteHost));
    EXPECT_EQ(url.path(), QStringLiteral("/link.asp"));
    EXPECT_EQ(url.query(), QStringLiteral("app=Tintwise&ver=4&minorver=1"));
    // A second click at the other end of the bar must add exactly one more address, so the count
    // also shows that a click doesn't open the page twice.
    QTest::mouseClick(f.statusBar, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_EQ(Platform.OpenedUrls.size(), 2);
}

TEST_F(MainFormTest, CollapsingAndExpandingAPanelMovesTheOthersAndTheWindowHeight)
{
    TfrmMain& f = Create();
    const int startHeight = f.Height();
    // The handler is called directly with the image as its sender. The Mixer box goes from 195 to
    // 11, so the window loses 184, and the boxes below move up without changing height.
    f.imgTogglerClick(f.imgToggleMixer);
    EXPECT_EQ(f.grpMixer->height(), 11);
    EXPECT_EQ(f.Height(), startHeight - 184);
    EXPECT_EQ(f.grpContrast->y(), f.grpMixer->y() + 11);
    EXPECT_EQ(f.grpMagnify->y(), f.grpContrast->y() + 11);
    EXPECT_EQ(f.grpMagnify->height(), 201);
    EXPECT_EQ(f.imgToggleMixer->Tag(), 1);
    // Copies of a QPixmap share a cache key until one is modified, so equal keys mean the image
    // shows that very list entry: 0 when collapsed, 1 when expanded.
    EXPECT_EQ(f.imgToggleMixer->Picture().cacheKey(), f.imgListToggle[0].cacheKey());
    f.imgTogglerClick(f.imgToggleMixer);
    EXPECT_EQ(f.grpMixer->height(), 195);
    EXPECT_EQ(f.Height(), startHeight);
    EXPECT_EQ(f.imgToggleMixer->Picture().cacheKey(), f.imgListToggle[1].cacheKey());

    // The Magnify box fills the window: collapsing it shrinks the window until the box is 11 high.
    f.imgTogglerClick(f.imgToggleMagnify);
    EXPECT_EQ(f.grpMagnify->height(), 11);
    // 201 - 11 = 190.
    EXPECT_EQ(f.Height(), startHeight - 190);
    f.imgTogglerClick(f.imgToggleMagnify);
    EXPECT_EQ(f.grpMagnify->height(), 201);
    EXPECT_EQ(f.Height(), startHeight);
}

TEST_F(MainFormTest, TheCollapsedGlyphPointsDownAndTheExpandedOneUp)
{
    TfrmMain& f = Create();
    // White pixels per row of the arrow: the wide row is the base, the single pixel the point.
    auto whiteInRow = [](const QPixmap& glyph, int row) {
        const QImage img = glyph.toImage();
        int n = 0;
        // qRgb yields full alpha, so a pixel counts only if it is opaque white; blended or
        // transparent ones are left out.
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, row) == qRgb(255, 255, 255) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(whiteInRow(f.imgListToggle[0], 3), 5);
    EXPECT_EQ(whiteInRow(f.imgListToggle[0], 5), 1);
    EXPECT_EQ(whiteInRow(f.imgListToggle[1], 3), 1);
    EXPECT_EQ(whiteInRow(f.imgListToggle[1], 5), 5);
}

TEST_F(MainFormTest, AllFivePanelsInAnyOrderComeBackToTheFirstHeight)
{
    TfrmMain& f = Create();
    const int startHeight = f.Height();
    // Contrast is left out because it starts at 11, and a first click on it would not be a
    // collapse like the others. The orders below are indices into this array.
    const std::array<TImage*, 5> images{f.imgTogglePalettes, f.imgToggleChips, f.imgToggleColor,
                                        f.imgToggleMixer, f.imgToggleMagnify};
    // Both rounds use the same form, so the second also starts from whatever the first left
    // behind. It collapses Magnify, the box that takes up the remaining height, first instead of
    // last.
    for (const std::array<int, 5>& order :
         {std::array<int, 5>{0, 1, 2, 3, 4}, std::array<int, 5>{4, 2, 0, 3, 1}}) {
        for (int i : order)
            f.imgTogglerClick(images[size_t(i)]);
        // The open heights add up to 592 and five collapsed boxes take 55, so the window ends at
        // 650 - 592 + 55 = 113.
        EXPECT_EQ(f.Height(), startHeight - (41 + 97 + 58 + 195 + 201) + 5 * 11);
        // The boxes reopen in an order that matches neither collapse order, so each must return to
        // its own height regardless of sequence.
        for (int i : {3, 0, 4, 1, 2})
            f.imgTogglerClick(images[size_t(i)]);
        EXPECT_EQ(f.Height(), startHeight);
        // The Magnify box takes what the others leave, so a wrong height elsewhere could hide in
        // it while the window's total still came out right.
        EXPECT_EQ(f.grpMagnify->height(), 201);
    }
}

TEST_F(MainFormTest, APanelSqueezedToTheCollapsedHeightRemembersTheFallback)
{
    TfrmMain& f = Create();
    // Make the window so short that the Magnify box is squeezed to 11 pixels.
    f.SetHeight(f.Height() - 190);
    ASSERT_EQ(f.grpMagnify->height(), 11);
    f.imgTogglerClick(f.imgToggleMagnify);
    // The box's Tag holds the height to return to. Its present 11 would make expanding it do
    // nothing visible, so 86 is stored instead.
    EXPECT_EQ(f.grpMagnify->Tag(), 86);
    const int h = f.Height();
    f.imgTogglerClick(f.imgToggleMagnify);
    // Expanding from 11 to 86 adds 75 to the window. The earlier 201 doesn't come back, because
    // the box was already squeezed when it was toggled.
    EXPECT_EQ(f.Height(), h + 75);
    EXPECT_EQ(f.grpMagnify->height(), 86);
}

TEST_F(MainFormTest, TheToggleRejectsASenderThatIsNotAnImage)
{
    TfrmMain& f = Create();
    // The sender here is a box that has a toggle of its own, yet the handler accepts the image and
    // not the box around it.
    EXPECT_THROW(f.imgTogglerClick(f.grpChips), std::invalid_argument);
}

} // namespace twtest
