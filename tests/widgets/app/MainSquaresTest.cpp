// The square pickers of the Rainbow and Hue pages as the window builds them.
#include "MainFixture.h"

#include "pickers/HColorPicker.h"
#include "pickers/HSColorPicker.h"
#include "pickers/HSLColorPicker.h"
#include "pickers/LColorPicker.h"
#include "pickers/RGBHSLUtils.h"
#include "pickers/SLColorPicker.h"
#include "pickers/SLHColorPicker.h"
#include "toolkit/PageControl.h"

using namespace tw;

namespace twtest {

TEST_F(MainFormTest, SquarePickersStandOnTheirPagesWithTheirSettings)
{
    TfrmMain& f = Create();
    ASSERT_NE(f.HSLColorPicker, nullptr);
    ASSERT_NE(f.SLHColorPicker, nullptr);
    EXPECT_EQ(f.HSLColorPicker->parentWidget(), f.tabRainbow);
    EXPECT_EQ(f.SLHColorPicker->parentWidget(), f.tabHue);
    EXPECT_EQ(f.HSLColorPicker->geometry(), QRect(10, 26, 169, 143));
    EXPECT_EQ(f.SLHColorPicker->geometry(), QRect(10, 26, 169, 143));
    EXPECT_EQ(f.HSLColorPicker->HSPickerHintFormat(), QStringLiteral("H: %h S: %s\rHex: %hex"));
    EXPECT_EQ(f.HSLColorPicker->LPickerHintFormat(), QStringLiteral("Luminance: %l"));
    EXPECT_EQ(f.SLHColorPicker->HPickerHintFormat(), QStringLiteral("Hue: %h"));
    EXPECT_EQ(f.SLHColorPicker->SLPickerHintFormat(), QStringLiteral("S: %s L: %l\rHex: %hex"));
    EXPECT_EQ(f.HSLColorPicker->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(f.HSLColorPicker->font().pixelSize(), 11);
    // Fuchsia at design: hue 300 in both children of the Hue page.
    EXPECT_EQ(f.SLHColorPicker->SLSquare().Hue(), 300);
    EXPECT_EQ(f.SLHColorPicker->HBar().Hue(), 300);
    EXPECT_EQ(f.SLHColorPicker->SelectedColor(), clFuchsia);
    // The Hue page's square has switched the program-wide ranges for everything that follows.
    EXPECT_EQ(HueRange, 360);
    EXPECT_EQ(SaturationRange, 255);
    EXPECT_EQ(LuminanceRange, 255);

    // Shown at the page's size, each composite lays out a 127 x 127 square and a bar beside it.
    f.pagesMixer->SetActivePageIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.HSLColorPicker->HSSquare().geometry(), QRect(0, 8, 127, 127));
    EXPECT_EQ(f.HSLColorPicker->LBar().geometry(), QRect(129, 0, 26, 143));
    f.pagesMixer->SetActivePageIndex(2);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.SLHColorPicker->SLSquare().geometry(), QRect(0, 8, 127, 127));
    EXPECT_EQ(f.SLHColorPicker->HBar().geometry(), QRect(129, 0, 26, 143));
}

} // namespace twtest
