#include "pickers/HexaColorPicker.h"
#include "SliderTestSupport.h"
#include "pickers/HTMLColors.h"
#include "support/PaintCounter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

namespace tw {
namespace {

using testing_support::Flush;
using testing_support::KeyPress;
using testing_support::Shown;
using testing_support::Wheel;
using twtest::PaintCounter;

class HexaProbe : public THexaColorPicker {
public:
    using THexaColorPicker::DoHintShow;
    using THexaColorPicker::THexaColorPicker;
};

// The main window's instance: 142 x 138, R = 60, S = 11, hexagon centre at (60, 53), grey row at (0, 109).
constexpr QPoint Centre{60, 53};
constexpr QPoint GreyOrigin{0, 109};

class HexaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto p = std::make_unique<HexaProbe>();
        p->resize(142, 138);
        w = Shown(std::move(p));
        ASSERT_TRUE(w);
        ASSERT_EQ(w->HexRadius(), 60);
        w->OnChange = [this](QObject*) {
            log.push_back("change " + ColorToHexText(w->SelectedColor()).toStdString());
        };
        w->OnIntensityChange = [this](QObject*) {
            log.push_back("intensity " + std::to_string(w->Intensity()));
        };
    }

    QPoint CellPos(int index) const
    {
        const TCombCell& c = w->ColorCells()[index];
        return Centre + QPoint(c.X, c.Y);
    }
    QPoint GreyPos(int index) const
    {
        const TCombCell& c = w->GreyCells()[index];
        return GreyOrigin + QPoint(c.X, c.Y);
    }
    TColor CellColor(int index) const { return w->ColorCells()[index].Color; }
    int IndexOfKeyOrder(int n) const
    {
        for (std::size_t i = 0; i < w->ColorCells().size(); ++i)
            if (w->ColorCells()[i].KeyOrder == n)
                return int(i);
        return -1;
    }
    QImage Picture() const { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::unique_ptr<HexaProbe> w;
    std::vector<std::string> log;
};

TEST(HexaPicker, ConstructionSizingAndSliderWidth)
{
    HexaProbe p;
    EXPECT_EQ(p.size(), QSize(204, 206));
    EXPECT_EQ(p.HexRadius(), 90);
    EXPECT_EQ(p.CellSize(), 16);
    EXPECT_EQ(p.HexRect(), (TIntRect{0, -11, 180, 169}));
    EXPECT_EQ(p.GreyRect(), (TIntRect{0, 165, 214, 201}));
    EXPECT_EQ(p.SliderRect(), (TIntRect{180, 16, 202, 153}));
    EXPECT_EQ(p.Intensity(), 100);
    EXPECT_EQ(p.SelectedColor(), clBlack);
    EXPECT_EQ(p.SelectedCell(), 0);
    EXPECT_EQ(p.HintFormat(), QStringLiteral("RGB(%r, %g, %b)\rHex: %h"));
}

TEST(HexaPicker, BackgroundFollowsTheParentUnlessTold)
{
    QWidget parent;
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, QColor(1, 2, 3));
    parent.setPalette(pal);
    auto* p = new THexaColorPicker(&parent);
    QImage img(p->size(), QImage::Format_RGB32);
    p->render(&img);
    EXPECT_EQ(FromQRgb(img.pixel(2, 2)), RGB(1, 2, 3));
    p->SetParentColor(false);
    p->render(&img);
    EXPECT_EQ(FromQRgb(img.pixel(2, 2)), clBtnFace);
}

TEST_F(HexaTest, ShownControlFitsItsSizeWithBlackSelected)
{
    EXPECT_EQ(w->CellSize(), 11);
    EXPECT_EQ(w->SliderRect(), (TIntRect{120, 11, 142, 102}));
    EXPECT_EQ(w->SelectedColor(), clBlack);
    EXPECT_EQ(w->SelectedCell(), -17); // the large black cell

    // Below the minimum size the radius stays as it was.
    w->setMinimumSize(0, 0);
    w->resize(80, 80);
    EXPECT_EQ(w->HexRadius(), 60);
    w->resize(93, 85);
    EXPECT_EQ(w->HexRadius(), 36);
}

TEST_F(HexaTest, SliderWidthRefitsTheControlAndRebuilds)
{
    w->SetSliderWidth(20);
    // Fitted round R = 60 first (152 x 137), which then gives R = min(61, Round(59.3)).
    EXPECT_EQ(w->size(), QSize(152, 137));
    EXPECT_EQ(w->HexRadius(), 59);
    EXPECT_EQ(w->SliderRect().Right, 2 * 59 + 10 + 20);
    EXPECT_EQ(w->ColorCells()[16].X, 51); // magenta corner at Round(59 cos 30)
}

TEST_F(HexaTest, SelectedColorWrites)
{
    // White takes the large white cell, not the white centre; Right walks on from the centre's number.
    w->SetSelectedColor(clWhite);
    EXPECT_EQ(w->SelectedCell(), -1);
    KeyPress(*w, Qt::Key_Right);
    EXPECT_EQ(w->SelectedCell(), IndexOfKeyOrder(65) + 1);
    EXPECT_EQ(w->SelectedColor(), RGB(255, 212, 255));

    // A colour no cell has: kept, nothing selected, still announced; the keys go on from the last cell.
    log.clear();
    w->SetSelectedColor(RGB(1, 2, 3));
    EXPECT_EQ(w->SelectedColor(), RGB(1, 2, 3));
    EXPECT_EQ(w->SelectedCell(), 0);
    KeyPress(*w, Qt::Key_Right);
    EXPECT_EQ(w->SelectedCell(), IndexOfKeyOrder(66) + 1);

    // Every write raises OnChange, also the same value again.
    log.clear();
    w->SetSelectedColor(clRed);
    w->SetSelectedColor(clRed);
    EXPECT_EQ(log, (std::vector<std::string>{"change FF0000", "change FF0000"}));
    EXPECT_EQ(w->SelectedCell(), 38); // the red corner, cell 37
}

TEST_F(HexaTest, IntensityChangeKeepsTheCellOrClearsTheColour)
{
    w->SetSelectedColor(RGB(255, 212, 255)); // cell 1
    log.clear();
    w->SetIntensity(50);
    EXPECT_EQ(w->SelectedCell(), 2);
    EXPECT_EQ(w->SelectedColor(), RGB(149, 106, 149));
    EXPECT_EQ(log, (std::vector<std::string>{"change 956A95", "intensity 50"}));

    w->SetSelectedColor(RGB(1, 2, 3));
    log.clear();
    w->SetIntensity(45);
    EXPECT_EQ(w->Intensity(), 45);
    EXPECT_EQ(w->SelectedColor(), clNone);

    w->SetIntensity(150);
    EXPECT_EQ(w->Intensity(), 100);
    w->SetIntensity(-5);
    EXPECT_EQ(w->Intensity(), 0);
    EXPECT_EQ(CellColor(0), clBlack);
}

TEST_F(HexaTest, ArrowKeys)
{
    // Right from 127 (the red corner) reaches the grey 225; Left from 1 (cyan) the grey 30.
    w->SetSelectedColor(clRed);
    KeyPress(*w, Qt::Key_Right);
    EXPECT_EQ(w->SelectedColor(), RGB(225, 225, 225));
    w->SetSelectedColor(clAqua);
    KeyPress(*w, Qt::Key_Left);
    EXPECT_EQ(w->SelectedColor(), RGB(30, 30, 30));
    KeyPress(*w, Qt::Key_Right);
    EXPECT_EQ(w->SelectedColor(), clAqua);

    // OnKeyDown comes after the control acted; the arrows stay with the control.
    std::vector<std::string> seen;
    w->OnKeyDown = [&](QObject*, std::uint16_t& Key, TShiftState) {
        seen.push_back(std::to_string(Key) + " " + ColorToHexText(w->SelectedColor()).toStdString() + " " +
                       std::to_string(w->Intensity()));
    };
    log.clear();
    EXPECT_TRUE(KeyPress(*w, Qt::Key_Up)); // at 100 already: still rebuilds and announces
    EXPECT_TRUE(KeyPress(*w, Qt::Key_Down, Qt::ControlModifier));
    EXPECT_TRUE(KeyPress(*w, Qt::Key_Left, Qt::ControlModifier));
    EXPECT_TRUE(KeyPress(*w, Qt::Key_Right, Qt::ControlModifier));
    KeyPress(*w, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(seen, (std::vector<std::string>{"38 00FFFF 100", "40 00FFFF 0", "37 FFFFFF 0", "39 000000 0",
                                              "38 000000 100"}));
    EXPECT_EQ(log[0], "change 00FFFF");
    EXPECT_EQ(log[1], "intensity 100");
}

TEST_F(HexaTest, ClickOnACellAnnouncesTwiceAndEventsComeFirst)
{
    std::vector<std::string> order;
    w->OnMouseDown = [&](QObject*, TMouseButton, TShiftState, int, int) {
        order.push_back("down sees " + ColorToHexText(w->SelectedColor()).toStdString());
    };
    const QPoint red = CellPos(37);
    QTest::mouseMove(w.get(), red);
    w->OnMouseMove = [&](QObject*, TShiftState, int, int) {
        order.push_back("move sees " + ColorToHexText(w->GetHoverColor()).toStdString());
    };
    QTest::mouseMove(w.get(), CellPos(16));
    EXPECT_EQ(w->GetHoverColor(), clFuchsia);
    EXPECT_TRUE(w->IsOverCells());
    log.clear();
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, red);
    EXPECT_EQ(order, (std::vector<std::string>{"move sees FF0000", "down sees 000000"}));
    EXPECT_EQ(log, (std::vector<std::string>{"change FF0000", "change FF0000"}));
    EXPECT_EQ(w->SelectedCell(), 38);
    EXPECT_TRUE(w->hasFocus());

    // In the hexagon's rectangle but off every cell: over the cell areas without a colour; beside them
    // it is not.
    QTest::mouseMove(w.get(), QPoint(2, 2));
    EXPECT_TRUE(w->IsOverCells());
    EXPECT_EQ(w->GetHoverColor(), clNone);
    QTest::mouseMove(w.get(), QPoint(135, 136));
    EXPECT_FALSE(w->IsOverCells());
}

TEST_F(HexaTest, ClickOnTheWhiteCentreSelectsTheLargeWhiteCell)
{
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, Centre);
    EXPECT_EQ(w->SelectedColor(), clWhite);
    EXPECT_EQ(w->SelectedCell(), -1);
}

TEST_F(HexaTest, DragStaysWithTheAreaWhereItBegan)
{
    // From the hexagon into the grey row: the grey cells do not take it.
    QTest::mousePress(w.get(), Qt::LeftButton, {}, CellPos(37));
    QTest::mouseMove(w.get(), GreyPos(8));
    EXPECT_EQ(w->SelectedColor(), clRed);
    QTest::mouseMove(w.get(), CellPos(16));
    EXPECT_EQ(w->SelectedColor(), clFuchsia);
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, CellPos(16));

    // From the grey row along it; the strip where the two areas overlap belongs to the grey row.
    QTest::mousePress(w.get(), Qt::LeftButton, {}, GreyPos(8));
    EXPECT_EQ(w->SelectedColor(), RGB(120, 120, 120));
    QTest::mouseMove(w.get(), GreyPos(9));
    EXPECT_EQ(w->SelectedColor(), RGB(105, 105, 105));
    QTest::mouseMove(w.get(), CellPos(37));
    EXPECT_EQ(w->SelectedColor(), RGB(105, 105, 105));
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, CellPos(37));
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(GreyPos(1).x(), 111)); // in both rectangles
    EXPECT_EQ(w->SelectedColor(), RGB(225, 225, 225));
}

TEST_F(HexaTest, SliderDragBeyondItsEndsAndSideways)
{
    w->SetSelectedColor(RGB(255, 212, 255));
    log.clear();
    QTest::mousePress(w.get(), Qt::LeftButton, {}, QPoint(125, 11 + 91 / 2));
    EXPECT_EQ(w->Intensity(), 51);   // 1 - 45/91
    EXPECT_EQ(w->SelectedCell(), 2); // the cell keeps its place
    QTest::mouseMove(w.get(), QPoint(125, -40));
    EXPECT_EQ(w->Intensity(), 100);
    QTest::mouseMove(w.get(), QPoint(142, 130)); // the right edge still counts
    EXPECT_EQ(w->Intensity(), 0);
    QTest::mouseMove(w.get(), QPoint(100, 60)); // off to the side: no update, not the hexagon either
    EXPECT_EQ(w->Intensity(), 0);
    EXPECT_EQ(w->SelectedCell(), 2);
    QTest::mouseMove(w.get(), QPoint(121, 11));
    EXPECT_EQ(w->Intensity(), 100);
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, QPoint(121, 11));
    EXPECT_EQ(log.back(), "intensity 100");
    EXPECT_EQ(w->SelectedColor(), RGB(255, 212, 255));
}

TEST_F(HexaTest, WheelStepsTheIntensityUnlessTheFormTakesIt)
{
    w->SetIntensity(50);
    EXPECT_TRUE(Wheel(*w, 120));
    EXPECT_EQ(w->Intensity(), 51);
    EXPECT_TRUE(Wheel(*w, -240));
    EXPECT_EQ(w->Intensity(), 49);
    w->OnMouseWheel = [](QObject*, TShiftState, int, QPoint, bool& Handled) { Handled = true; };
    Wheel(*w, 120);
    EXPECT_EQ(w->Intensity(), 49);
}

TEST_F(HexaTest, Hints)
{
    auto hintAt = [&](QPoint p) -> std::pair<bool, QString> {
        QTest::mouseMove(w.get(), p);
        THintInfo info;
        info.CursorPos = p;
        info.HintStr = w->Hint(); // as the base fills it in
        const bool shown = w->DoHintShow(info);
        return {shown, info.HintStr};
    };
    EXPECT_EQ(hintAt(GreyPos(8)), std::make_pair(true, QStringLiteral("RGB(120, 120, 120)\nHex: 787878")));
    EXPECT_EQ(hintAt(CellPos(37)), std::make_pair(true, QStringLiteral("RGB(255, 0, 0)\nHex: FF0000")));
    EXPECT_EQ(hintAt(QPoint(125, 50)), std::make_pair(true, QStringLiteral("Intensity: 100%")));

    // Off every cell: default handling; elsewhere after a cell, the form's OnHint may supply a text.
    w->SetHint(QStringLiteral("control hint"));
    EXPECT_EQ(hintAt(QPoint(2, 2)).second, QStringLiteral("control hint")); // default handling
    QTest::mouseMove(w.get(), CellPos(37));
    w->OnHint = [](QObject*, int Cell, QString& Hint) { Hint = QStringLiteral("cell %1").arg(Cell); };
    THintInfo info;
    info.CursorPos = QPoint(135, 136);
    EXPECT_TRUE(w->DoHintShow(info));
    EXPECT_EQ(info.HintStr, QStringLiteral("cell -1"));

    w->SetShowHint(false);
    EXPECT_FALSE(hintAt(CellPos(37)).first);
}

// Counts pixels of one colour in a square round a point.
int CountNear(const QImage& img, QPoint c, int half, TColor color)
{
    int n = 0;
    for (int y = c.y() - half; y <= c.y() + half; ++y)
        for (int x = c.x() - half; x <= c.x() + half; ++x)
            if (img.rect().contains(x, y) && FromQRgb(img.pixel(x, y)) == color)
                ++n;
    return n;
}

TEST_F(HexaTest, PaintShowsCellsOutlinesAndArrow)
{
    w->clearFocus(); // the picture without the focus frame round its edge
    w->SetSelectedColor(RGB(1, 2, 3)); // nothing outlined
    const int builds = w->CellBuilds();
    QImage img = Picture();
    EXPECT_EQ(w->CellBuilds(), builds); // painting walks the cells, it does not compute them
    EXPECT_EQ(FromQRgb(img.pixel(CellPos(37))), clRed);
    EXPECT_EQ(FromQRgb(img.pixel(CellPos(16))), clFuchsia);
    EXPECT_EQ(FromQRgb(img.pixel(CellPos(1))), RGB(255, 212, 255));
    EXPECT_EQ(FromQRgb(img.pixel(GreyPos(8))), RGB(120, 120, 120));
    EXPECT_EQ(CountNear(img, Centre, 7, clBlack), 0);
    EXPECT_EQ(CountNear(img, GreyPos(0), 12, clBlack), 0);
    // Slider: white on its first line, black on its last; arrow tip on the first line at 100 %.
    EXPECT_EQ(FromQRgb(img.pixel(121, 11)), clWhite);
    EXPECT_EQ(FromQRgb(img.pixel(121, 101)), clBlack);
    EXPECT_EQ(FromQRgb(img.pixel(139, 11)), clWindow);
    EXPECT_EQ(FromQRgb(img.pixel(141, 11)), clBtnShadow);

    // White selected: the XOR outline turns white to black on the large white cell and the centre.
    w->SetSelectedColor(clWhite);
    img = Picture();
    EXPECT_GT(CountNear(img, Centre, 7, clBlack), 0);
    EXPECT_GT(CountNear(img, GreyPos(0), 12, clBlack), 0);
    EXPECT_EQ(FromQRgb(img.pixel(Centre)), clWhite);

    // A colour cell selected: its outline only; the arrow follows the intensity to the bottom.
    w->SetSelectedColor(clRed);
    w->SetIntensity(0);
    Flush();
    img = Picture();
    EXPECT_EQ(CountNear(img, Centre, 7, clWhite), 0);
    EXPECT_GT(CountNear(img, CellPos(37), 7, RGB(0, 255, 255)), 0); // red XOR white
    EXPECT_EQ(FromQRgb(img.pixel(139, 101)), clWindow);
    EXPECT_NE(FromQRgb(img.pixel(139, 11)), clWindow);

    // With no parent to follow the background is the control's own colour; a new one repaints.
    EXPECT_EQ(FromQRgb(img.pixel(2, 2)), clBtnFace);
    w->SetColor(RGB(10, 20, 30));
    EXPECT_EQ(FromQRgb(Picture().pixel(2, 2)), RGB(10, 20, 30));
}

TEST_F(HexaTest, RepaintsOnlyWhenThePictureChanges)
{
    w->SetSelectedColor(RGB(1, 2, 3));
    Flush();
    PaintCounter counter(*w);
    struct Step {
        const char* What;
        std::function<void()> Do;
        bool Paints;
    };
    const std::vector<Step> steps = {
        {"another colour in no cell", [&] { w->SetSelectedColor(RGB(4, 5, 6)); }, false},
        {"a cell's colour", [&] { w->SetSelectedColor(clRed); }, true},
        {"the same cell again", [&] { w->SetSelectedColor(clRed); }, false},
        {"off the cells", [&] { w->SetSelectedColor(RGB(7, 8, 9)); }, true},
        {"a new intensity, still in no cell", [&] { w->SetIntensity(60); }, true},
        {"a new background", [&] { w->SetColor(RGB(10, 20, 30)); }, true},
    };
    for (const Step& step : steps) {
        log.clear();
        counter.Paints = 0;
        step.Do();
        Flush();
        EXPECT_EQ(counter.Paints > 0, step.Paints) << step.What;
    }
    // Unpainted writes still announce themselves, and the picture is the one for the last state.
    log.clear();
    w->SetSelectedColor(RGB(4, 5, 6));
    EXPECT_EQ(log, (std::vector<std::string>{"change 040506"}));
    const QImage img = Picture();
    EXPECT_EQ(FromQRgb(img.pixel(2, 2)), RGB(10, 20, 30));
    EXPECT_EQ(CountNear(img, CellPos(37), 7, RGB(0, 255, 255)), 0);
}

} // namespace
} // namespace tw
