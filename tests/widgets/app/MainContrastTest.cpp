// The Contrast panel: collapsed on a first start without costing the magnifier its height, a background
// taken from a chip and kept, the ratio, passes and Lc of the readout's colour on it, swap and copy; and
// the magnifier's colour-vision simulations, chosen from its menu, which leave every colour the program
// reads or copies true.
#include "MainFixture.h"

#include "app/ContrastPreview.h"
#include "app/PickMode.h"
#include "app/PickOverlay.h"
#include "persistence/TintwiseOptions.h"
#include "toolkit/GroupBox.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"
#include "toolkit/SpeedButton.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

using namespace tw;

namespace twtest {

namespace {

QAction* ActionNamed(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

QStringList Captions(const std::array<TLabel*, 5>& labels)
{
    QStringList out;
    for (const TLabel* l : labels)
        out << l->Caption();
    return out;
}

} // namespace

class MainContrastTest : public MainFormTest {
protected:
    // The screen round the pointer in one colour, sampled.
    void ShowColor(TColor c)
    {
        for (int y = Platform.Cursor.y() - 40; y <= Platform.Cursor.y() + 40; ++y)
            for (int x = Platform.Cursor.x() - 40; x <= Platform.Cursor.x() + 40; ++x)
                Platform.Screen.setPixel(x, y, ToQRgb(c));
        Platform.Cursor += QPoint(1, 0);
        Tick();
    }
    void Expand() { Form->TogglePanel(Form->imgToggleContrast, true); }
    // Closes the window and opens it again on the files it left.
    TfrmMain& Reopen()
    {
        Form->FormClose();
        Form.reset();
        return Create(QByteArray());
    }
};

TEST_F(MainContrastTest, AFirstStartShowsThePanelCollapsedAndTheMagnifierAtItsDesignHeight)
{
    // No Tintwise.ini at all.
    WriteFile(QStringLiteral("palettes.xml"), kNoPalettes);
    Form = std::make_unique<TfrmMain>(Platform, Dir.path());
    Form->show();
    TfrmMain& g = *Form;
    EXPECT_EQ(g.Height(), 650);
    EXPECT_EQ(g.grpContrast->height(), TfrmMain::CollapsedHeight);
    EXPECT_EQ(g.grpContrast->y(), g.grpMixer->geometry().bottom() + 1);
    EXPECT_EQ(g.grpMagnify->y(), g.grpContrast->geometry().bottom() + 1);
    EXPECT_EQ(g.grpMagnify->height(), 201);
    EXPECT_EQ(g.imgToggleContrast->Tag(), 1);
    // Opening it grows the window by what the box gains; the magnifier keeps its height.
    g.TogglePanel(g.imgToggleContrast, true);
    EXPECT_EQ(g.grpContrast->height(), TfrmMain::ContrastBoxHeight);
    EXPECT_EQ(g.Height(), 650 + TfrmMain::ContrastBoxHeight - TfrmMain::CollapsedHeight);
    EXPECT_EQ(g.grpMagnify->height(), 201);
    // Every control of the panel lies inside the box and clear of the others.
    QList<QWidget*> controls;
    for (QObject* o : g.grpContrast->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w != g.imgToggleContrast)
            controls << w;
    for (QWidget* w : controls) {
        EXPECT_TRUE(g.grpContrast->rect().adjusted(2, 12, -2, -2).contains(w->geometry()))
            << w->metaObject()->className();
        for (QWidget* v : controls)
            EXPECT_TRUE(v == w || !v->geometry().intersects(w->geometry()))
                << w->metaObject()->className() << " / " << v->metaObject()->className();
    }
    // Its state survives a close, like the other panels'.
    Form->FormClose();
    EXPECT_TRUE(ReadFile(QStringLiteral("Tintwise.ini")).contains("[Panel6]\r\nClosed=0\r\n"));
    TfrmMain& h = Reopen();
    EXPECT_EQ(h.grpContrast->height(), TfrmMain::ContrastBoxHeight);
    EXPECT_EQ(h.grpMagnify->height(), 201);
}

TEST_F(MainContrastTest, TheRatioPassesAndLcOfTheReadoutOnAChosenBackground)
{
    TfrmMain& f = Create();
    Expand();
    // White first: Ctrl+B on a chip showing white.
    ShowColor(clWhite);
    QTest::keyClick(f.txtColor[0], Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(f.ContrastBackground(), clWhite);
    ShowColor(0x767676);
    EXPECT_EQ(f.lblContrastRatio->Caption(), QStringLiteral("4.54:1"));
    EXPECT_EQ(f.lblContrastApca->Caption(), QStringLiteral("Lc 71.6"));
    EXPECT_EQ(Captions(f.lblContrastPass),
              QStringList({"AA pass", "AAA fail", "AA pass", "AAA pass", "3:1 pass"}));
    EXPECT_EQ(f.lblContrastPass[1]->FontColor(), clMaroon);
    EXPECT_EQ(f.lblContrastPass[0]->FontColor(), clGreen);
    EXPECT_EQ(f.txtContrastText->Color(), 0x767676u);
    EXPECT_EQ(f.txtContrastBack->Color(), clWhite);
    EXPECT_EQ(f.panContrastPreview->TextColor(), 0x767676u);
    EXPECT_EQ(f.panContrastPreview->BackColor(), clWhite);
    // Just under 4.5: the passes come from the ratio itself, not from a rounded one.
    ShowColor(0x777777);
    EXPECT_EQ(f.lblContrastRatio->Caption(), QStringLiteral("4.47:1"));
    EXPECT_EQ(Captions(f.lblContrastPass),
              QStringList({"AA fail", "AAA fail", "AA pass", "AAA fail", "3:1 pass"}));

    // The background is a copy: the chip moving on does not move it.
    EXPECT_EQ(f.ContrastBackground(), clWhite);
    // Swap: the readout's colour is the background now; Lc turns negative, the ratio stays.
    ShowColor(0x767676);
    f.cmdContrastSwap->click();
    EXPECT_EQ(f.txtContrastText->Color(), clWhite);
    EXPECT_EQ(f.txtContrastBack->Color(), 0x767676u);
    EXPECT_EQ(f.lblContrastRatio->Caption(), QStringLiteral("4.54:1"));
    EXPECT_EQ(f.lblContrastApca->Caption(), QStringLiteral("Lc -77.0"));
    f.cmdContrastCopy->click();
    EXPECT_EQ(Platform.Clipboard,
              QStringLiteral("#FFFFFF on #767676: 4.54:1, AA pass, AAA fail, AA large pass, "
                             "AAA large pass, UI pass; APCA Lc -77.0"));
    EXPECT_EQ(QApplication::focusWidget(), f.txtColor[0]);
    // Alt+W swaps back, Alt+Y copies: every control of the panel has its key.
    // Through the window system, where accelerators are looked up; the click follows a moment later.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(f.windowHandle(), Qt::Key_W, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.ContrastSwapped(); }, 2000));
    QTest::keyClick(f.windowHandle(), Qt::Key_Y, Qt::AltModifier);
    const QString line = QStringLiteral("#767676 on #FFFFFF: 4.54:1, AA pass, AAA fail, AA large pass, "
                                        "AAA large pass, UI pass; APCA Lc 71.6");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Platform.Clipboard == line; }, 2000))
        << Platform.Clipboard.toStdString();

    // Background and swap are kept.
    f.cmdContrastSwap->click();
    TfrmMain& g = Reopen();
    EXPECT_EQ(g.ContrastBackground(), clWhite);
    EXPECT_TRUE(g.ContrastSwapped());
    EXPECT_TRUE(ReadFile(QStringLiteral("Tintwise.ini")).contains("[Contrast]\r\nSwapped=1\r\n"))
        << ReadFile(QStringLiteral("Tintwise.ini")).toStdString();
}

TEST_F(MainContrastTest, UseAsBackgroundTakesThatChipsColourAtThatMoment)
{
    TfrmMain& f = Create(kTwoPalettes); // chips 1 and 2: FF8000 and FF0000, grabbed
    Expand();
    QMenu* menu = f.ChipMenu(f.txtColor[1]);
    QAction* use = ActionNamed(menu, QStringLiteral("Use as &background"));
    ASSERT_NE(use, nullptr);
    use->trigger();
    delete menu;
    EXPECT_EQ(f.ContrastBackground(), RGB(255, 0, 0));
    EXPECT_EQ(f.txtContrastBack->Color(), RGB(255, 0, 0));
    // The readout (chip 1, orange) on red.
    EXPECT_EQ(f.lblContrastRatio->Caption(), QStringLiteral("1.58:1"));
    // The colour box's and the copy button's menus are copy menus only.
    for (QWidget* source : {static_cast<QWidget*>(f.txtColorCurrent), static_cast<QWidget*>(f.cmdCopy)}) {
        QMenu* other = f.ChipMenu(source);
        EXPECT_EQ(ActionNamed(other, QStringLiteral("Use as &background")), nullptr);
        delete other;
    }
    // A copy, kept: chip 2 changing later does not change it, and the next start has it.
    f.SelectChip(2);
    f.CurrentChip->SetColor(clBlack);
    EXPECT_EQ(f.ContrastBackground(), RGB(255, 0, 0));
    TfrmMain& g = Reopen();
    EXPECT_EQ(g.ContrastBackground(), RGB(255, 0, 0));
    EXPECT_TRUE(ReadFile(QStringLiteral("Tintwise.ini")).contains("[Contrast]\r\nBackground=FF0000\r\n"));
}

TEST_F(MainContrastTest, CollapsedThePanelIsLeftAloneAndCatchesUpWhenOpened)
{
    TfrmMain& f = Create();
    ASSERT_EQ(f.grpContrast->height(), TfrmMain::CollapsedHeight);
    ShowColor(0x767676);
    EXPECT_EQ(f.lblContrastRatio->Caption(), QString());
    Expand();
    EXPECT_EQ(f.lblContrastRatio->Caption(), QStringLiteral("4.54:1"));
    // Closed again, the next colours do not reach it; opened, it shows the latest.
    Expand();
    ShowColor(clBlack);
    EXPECT_EQ(f.lblContrastRatio->Caption(), QStringLiteral("4.54:1"));
    Expand();
    EXPECT_EQ(f.lblContrastRatio->Caption(), QStringLiteral("21.00:1"));
    EXPECT_EQ(f.lblContrastApca->Caption(), QStringLiteral("Lc 106.0"));
}

TEST_F(MainContrastTest, EachSimulationChangesTheMagnifiedPixelsButNoColourTheProgramReads)
{
    TfrmMain& f = Create();
    const TColor shown = RGB(0xFF, 0x80, 0x00);
    ShowColor(shown);
    const TMagnifier& m = *f.pntMagnify;
    const int M = m.Magnification();
    // A pixel inside the centre cell, clear of the frame, and one on the hi-lite frame.
    const QPoint cell((m.CellsX() / 2 + 1) * M + M / 2, (m.CellsY() / 2 + 1) * M + M / 2);
    const QPoint frame((m.CellsX() / 2 + 1) * M - 1, (m.CellsY() / 2 + 1) * M + M / 2);
    const QString caption = WrittenCaption();
    for (const auto& [vision, item] :
         {std::pair{TColorVision::Protanopia, "&Protanopia (no red cones)"},
          std::pair{TColorVision::Deuteranopia, "&Deuteranopia (no green cones)"},
          std::pair{TColorVision::Tritanopia, "&Tritanopia (no blue cones)"},
          std::pair{TColorVision::Achromatopsia, "&Achromatopsia (no colour)"},
          std::pair{TColorVision::Normal, "&Normal vision"}}) {
        SCOPED_TRACE(item);
        QMenu* menu = f.SimulationMenu();
        ActionNamed(menu, QString::fromLatin1(item))->trigger();
        delete menu;
        EXPECT_EQ(m.Simulation(), vision);
        f.pntMagnify->repaint();
        EXPECT_EQ(FromQRgb(m.View().pixel(cell)), SimulateColorVision(shown, vision));
        EXPECT_EQ(FromQRgb(m.View().pixel(frame)), m.HiLiteColor());
        Tick();
        EXPECT_EQ(m.CurColor(), shown);
        EXPECT_EQ(f.txtRGB->Text(), QStringLiteral("FF8000"));
        EXPECT_EQ(f.CurrentChip->Color(), shown);
        EXPECT_EQ(WrittenCaption(), caption);
    }
    // The menu marks the simulation on; the choice is kept.
    QMenu* menu = f.SimulationMenu();
    ActionNamed(menu, QStringLiteral("&Tritanopia (no blue cones)"))->trigger();
    delete menu;
    menu = f.SimulationMenu();
    EXPECT_TRUE(ActionNamed(menu, QStringLiteral("&Tritanopia (no blue cones)"))->isChecked());
    EXPECT_FALSE(ActionNamed(menu, QStringLiteral("&Normal vision"))->isChecked());
    delete menu;
    TfrmMain& g = Reopen();
    EXPECT_EQ(g.pntMagnify->Simulation(), TColorVision::Tritanopia);
    EXPECT_TRUE(ReadFile(QStringLiteral("Tintwise.ini")).contains("[Magnify]\r\nSimulation=tritanopia\r\n"));
}

TEST_F(MainContrastTest, TheMagnifiersMenuOpensFromTheKeyboardWhenItHasTheFocus)
{
    TfrmMain& f = Create();
    const auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    f.pntMagnify->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), f.pntMagnify);
    TStaticText* chip = f.CurrentChip;
    QTest::keyClick(f.pntMagnify, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_NE(openMenu(), nullptr);
    EXPECT_EQ(openMenu()->title(), QStringLiteral("Colour vision"));
    EXPECT_EQ(f.CurrentChip, chip); // not chip 10
    openMenu()->close();
    // The Menu key comes as a keyboard context-menu request.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), f.pntMagnify->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(f.pntMagnify, &menuKey);
    ASSERT_NE(openMenu(), nullptr);
    QTest::keyClick(openMenu(), Qt::Key_D); // its mnemonic
    EXPECT_EQ(f.pntMagnify->Simulation(), TColorVision::Deuteranopia);
    // Elsewhere Shift+F10 is still chip 10.
    f.txtColor[0]->setFocus();
    QTest::keyClick(f.txtColor[0], Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(f.CurrentChip, f.txtColor[9]);
    EXPECT_EQ(openMenu(), nullptr);
}

TEST_F(MainContrastTest, ThePickLoupeShowsTheSimulationAndThePickTheTrueColour)
{
    TfrmMain& f = Create();
    f.SetSimulation(TColorVision::Deuteranopia);
    QTest::keyClick(f.txtColor[0], Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(f.PickMode().State(), TPickMode::TState::Picking);
    TPickOverlay& overlay = *f.PickMode().Overlays().at(0);
    f.PickMode().MoveTo(QPointF(300, 200));
    const QRect loupe = overlay.LoupeRect();
    ASSERT_FALSE(loupe.isEmpty());
    const QImage painted = overlay.grab(loupe).toImage();
    // The cell left of the sampled one (the frame round the sampled one is drawn true).
    const int half = TPickOverlay::LoupeCells / 2, zoom = TPickOverlay::LoupeZoom;
    const QPoint cell(1 + (half - 1) * zoom + zoom / 2, 1 + half * zoom + zoom / 2);
    EXPECT_EQ(FromQRgb(painted.pixel(cell)),
              SimulateColorVision(ScreenColorAt(299, 200), TColorVision::Deuteranopia));
    EXPECT_NE(SimulateColorVision(ScreenColorAt(299, 200), TColorVision::Deuteranopia),
              ScreenColorAt(299, 200));
    QTest::keyClick(&overlay, Qt::Key_Return);
    EXPECT_EQ(f.CurrentChip->Color(), ScreenColorAt(300, 200));
}

} // namespace twtest
