// The window itself: design layout, minimum width, minimise and restore, the status link, the panels.
#include "MainFixture.h"

#include "toolkit/GroupBox.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"
#include "toolkit/StatusBar.h"
#include "toolkit/Timer.h"

#include <QUrl>
#include <QUrlQuery>

using namespace tw;

namespace twtest {

TEST_F(MainFormTest, DesignLayoutStacksTheFiveBoxesAndGivesTheMagnifierTheRest)
{
    TfrmMain& f = Create();
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f.Width(), 284);
    EXPECT_EQ(f.Height(), 639);
    struct Box {
        TGroupBox* box;
        const char* caption;
        int top, height;
    };
    for (const Box& b : {Box{f.grpPalettes, " Palettes ", 1, 41}, Box{f.grpChips, " Chips ", 42, 97},
                         Box{f.grpColor, " Color ", 139, 58}, Box{f.grpMixer, " Mixer ", 197, 195},
                         Box{f.grpMagnify, " Magnify ", 392, 201}}) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.box->Caption(), QString::fromLatin1(b.caption));
        EXPECT_EQ(b.box->geometry(), QRect(1, b.top, 274, b.height));
    }
    EXPECT_EQ(f.statusBar->geometry(), QRect(1, 593, 274, 17));
    EXPECT_EQ(f.pntMagnify->geometry(), QRect(2, 35, 270, 164));
    EXPECT_EQ(f.statusBar->cursor().shape(), Qt::PointingHandCursor);
    for (TImage* img : {f.imgTogglePalettes, f.imgToggleChips, f.imgToggleColor, f.imgToggleMixer, f.imgToggleMagnify})
        EXPECT_EQ(img->geometry(), QRect(56, 2, 9, 9));
}

TEST_F(MainFormTest, NarrowerThanTheDesignWidthStopsThere)
{
    TfrmMain& f = Create();
    EXPECT_EQ(f.MinFormWidth, 284);
    struct Case {
        int asked, got;
    };
    for (const Case c : {Case{100, 284}, Case{283, 284}, Case{284, 284}, Case{400, 400}}) {
        int w = c.asked, h = 50;
        bool resize = true;
        f.FormCanResize(w, h, resize);
        EXPECT_EQ(w, c.got) << c.asked;
        EXPECT_EQ(h, 50);
    }
    f.SetWidth(200);
    EXPECT_EQ(f.Width(), 284);
    f.SetHeight(120);
    EXPECT_EQ(f.Height(), 120);
}

TEST_F(MainFormTest, MinimisingStopsTheLoopAndRestoringStartsIt)
{
    TfrmMain& f = Create();
    Tick();
    ASSERT_TRUE(Application()->Title().startsWith(QStringLiteral("Tintwise - ")));
    ASSERT_TRUE(f.timTintwise->Enabled());
    f.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(f.timTintwise->Enabled());
    EXPECT_EQ(Application()->Title(), QStringLiteral("Tintwise"));
    EXPECT_EQ(Platform.TaskbarTitle, QStringLiteral("Tintwise"));
    f.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(f.timTintwise->Enabled());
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
    QTest::mouseClick(f.statusBar, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_EQ(Platform.OpenedUrls.size(), 2);
}

TEST_F(MainFormTest, CollapsingAndExpandingAPanelMovesTheOthersAndTheWindowHeight)
{
    TfrmMain& f = Create();
    const int startHeight = f.Height();
    f.imgTogglerClick(f.imgToggleMixer);
    EXPECT_EQ(f.grpMixer->height(), 11);
    EXPECT_EQ(f.Height(), startHeight - 184);
    EXPECT_EQ(f.grpMagnify->y(), f.grpMixer->y() + 11);
    EXPECT_EQ(f.grpMagnify->height(), 201);
    EXPECT_EQ(f.imgToggleMixer->Tag(), 1);
    EXPECT_EQ(f.imgToggleMixer->Picture().cacheKey(), f.imgListToggle[0].cacheKey());
    f.imgTogglerClick(f.imgToggleMixer);
    EXPECT_EQ(f.grpMixer->height(), 195);
    EXPECT_EQ(f.Height(), startHeight);
    EXPECT_EQ(f.imgToggleMixer->Picture().cacheKey(), f.imgListToggle[1].cacheKey());

    // The Magnify box fills the window: collapsing it shrinks the window until the box is 11 high.
    f.imgTogglerClick(f.imgToggleMagnify);
    EXPECT_EQ(f.grpMagnify->height(), 11);
    EXPECT_EQ(f.Height(), startHeight - 190);
    f.imgTogglerClick(f.imgToggleMagnify);
    EXPECT_EQ(f.grpMagnify->height(), 201);
    EXPECT_EQ(f.Height(), startHeight);
}

TEST_F(MainFormTest, AllFivePanelsInAnyOrderComeBackToTheFirstHeight)
{
    TfrmMain& f = Create();
    const int startHeight = f.Height();
    const std::array<TImage*, 5> images{f.imgTogglePalettes, f.imgToggleChips, f.imgToggleColor, f.imgToggleMixer,
                                        f.imgToggleMagnify};
    for (const std::array<int, 5>& order : {std::array<int, 5>{0, 1, 2, 3, 4}, std::array<int, 5>{4, 2, 0, 3, 1}}) {
        for (int i : order)
            f.imgTogglerClick(images[size_t(i)]);
        EXPECT_EQ(f.Height(), startHeight - (41 + 97 + 58 + 195 + 201) + 5 * 11);
        for (int i : {3, 0, 4, 1, 2})
            f.imgTogglerClick(images[size_t(i)]);
        EXPECT_EQ(f.Height(), startHeight);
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
    EXPECT_EQ(f.grpMagnify->Tag(), 86);
    const int h = f.Height();
    f.imgTogglerClick(f.imgToggleMagnify);
    EXPECT_EQ(f.Height(), h + 75);
    EXPECT_EQ(f.grpMagnify->height(), 86);
}

TEST_F(MainFormTest, TheToggleRejectsASenderThatIsNotAnImage)
{
    TfrmMain& f = Create();
    EXPECT_THROW(f.imgTogglerClick(f.grpChips), std::invalid_argument);
}

} // namespace twtest
