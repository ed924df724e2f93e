// Bounds from Tintwise.ini are fitted to the screens, so that the window can always be seen and used.
#include "MainFixture.h"

#include "toolkit/GroupBox.h"
#include "toolkit/Image.h"
#include "toolkit/StatusBar.h"

using namespace tw;

namespace twtest {

namespace {

// Side by side; the right-hand screen is taller and reaches higher.
const std::vector<QRect> kTwoScreens{QRect(0, 0, 1280, 800), QRect(1280, -200, 1920, 1200)};
// Every panel as on a first start (all expanded but Contrast), the Magnify box down to its caption.
constexpr int kLeast = 650 - 201 + 11;

} // namespace

TEST_F(MainFormTest, SavedBoundsAreFittedToTheScreensAndSavedSo)
{
    struct Case {
        const char* ini;
        QRect got;         // left, top, width, height
        const char* saved; // the keys written back at close
    };
    const Case cases[] = {
        {"X=2000\r\nY=-150\r\nWidth=300\r\nHeight=500",
         {2000, -150, 300, 500},
         "X=2000 Y=-150 Width=300 Height=500"},
        {"X=-100000\r\nHeight=28", {0, 150, 284, kLeast}, "X=0 Y=150 Width=284 Height=460"},
        {"Height=-5", {200, 150, 284, kLeast}, "X=200 Y=150 Width=284 Height=460"},
        {"Width=2000000000", {200, 150, 3200, 650}, "X=200 Y=150 Width=3200 Height=650"},
        {"X=0\r\nY=0\r\nWidth=2147483647\r\nHeight=2147483647",
         {0, 0, 3200, 1200},
         "X=0 Y=0 Width=3200 Height=1200"},
        {"X=100\r\nY=900", {100, 150, 284, 650}, "X=100 Y=150 Width=284 Height=650"},
    };
    Platform.Screens = kTwoScreens;
    for (const Case& c : cases) {
        WriteFile(QStringLiteral("Tintwise.ini"), QByteArray("[Options]\r\n") + c.ini + "\r\n");
        TfrmMain& f = Create();
        EXPECT_EQ(QRect(f.Left(), f.Top(), f.Width(), f.Height()), c.got) << c.ini;
        f.close();
        Form.reset();
        const QByteArray ini = ReadFile(QStringLiteral("Tintwise.ini"));
        for (const QByteArray& pair : QByteArray(c.saved).split(' '))
            EXPECT_TRUE(ini.contains("\n" + pair + "\r\n")) << c.ini << " " << pair.constData();
    }
}

// The least height allows for the panels saved collapsed, and follows them as they are toggled.
TEST_F(MainFormTest, TheLeastHeightFollowsThePanels)
{
    Platform.Screens = kTwoScreens;
    WriteFile(QStringLiteral("Tintwise.ini"), "[Options]\r\nHeight=28\r\n[Panel2]\r\nClosed=1\r\n");
    TfrmMain& f = Create();
    const int least = kLeast - (97 - 11);
    EXPECT_EQ(f.Height(), least);
    EXPECT_EQ(f.grpChips->height(), 11);
    EXPECT_EQ(f.statusBar->geometry().bottom(), f.height() - 2); // the status bar is in the window
    // The user's resizing is held between the least height and the screens' span.
    f.SetHeight(100);
    EXPECT_EQ(f.Height(), least);
    f.SetHeight(100000);
    EXPECT_EQ(f.Height(), 1200);
    f.SetWidth(100000);
    EXPECT_EQ(f.Width(), 3200);
    // Expanding the Chips panel from the least height grows the window by the panel's height only.
    f.SetHeight(least);
    f.imgTogglerClick(f.imgToggleChips);
    EXPECT_EQ(f.Height(), kLeast);
    f.SetHeight(200);
    EXPECT_EQ(f.Height(), kLeast);
    // Collapsing it again shrinks the window below the former least height.
    f.imgTogglerClick(f.imgToggleChips);
    EXPECT_EQ(f.Height(), least);
}

// A first start on a 1024 x 768 screen at a scale of 1.25 (819 x 614 logical pixels, as Qt has it) shows
// the whole window, moved up and as high as the screen; the bounds are logical pixels.
TEST_F(MainFormTest, AFirstStartOnAScaledLowScreenShowsTheWholeWindow)
{
    Platform.Screens = {QRect(0, 0, 1024, 768)};
    Platform.Scales = {{QRect(0, 0, 819, 614), 1.25}};
    // No Tintwise.ini at all (Create would write one).
    WriteFile(QStringLiteral("palettes.xml"), kNoPalettes);
    Form = std::make_unique<TfrmMain>(Platform, Dir.path());
    const TfrmMain& f = *Form;
    EXPECT_EQ(QRect(f.Left(), f.Top(), f.Width(), f.Height()), QRect(200, 0, 284, 615));
}

} // namespace twtest
