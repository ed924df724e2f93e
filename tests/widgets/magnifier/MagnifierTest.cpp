#include "magnifier/Magnifier.h"
#include "platform/FakePlatform.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace tw;

namespace {

// Every pixel of the block round the cursor is different: red and green are the coordinates.
QRgb Pattern(int x, int y) { return qRgb(x & 255, y & 255, (x * 7 + y * 13) & 255); }

class MagnifierTest : public ::testing::Test {
protected:
    TFakePlatform Platform;
    std::unique_ptr<TMagnifier> Mag;
    int Paints = 0;

    void SetUp() override
    {
        Platform.Screen = QImage(800, 600, QImage::Format_RGB32);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                Platform.Screen.setPixel(x, y, Pattern(x, y));
        Platform.Cursor = QPoint(400, 300);
        Mag = std::make_unique<TMagnifier>(Platform);
        Mag->OnPaint = [this](QObject*) { ++Paints; };
        Mag->resize(270, 164);
        Mag->show();
        Settle();
    }

    // Runs pending updates, so that an invalidation shows up as a paint.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    QRgb ScreenAt(int x, int y) const
    {
        return QRect(0, 0, 800, 600).contains(x, y) ? Platform.Screen.pixel(x, y) : qRgb(0, 0, 0);
    }

    // What the nearest enlargement must hold at view pixel (x, y) for the block whose top-left screen
    // pixel is (qx, qy).
    QRgb Enlarged(int x, int y, int qx, int qy, int M) const { return ScreenAt(qx + x / M, qy + y / M); }

    QRgb ViewAt(int x, int y) const { return Mag->View().pixel(x, y); }
};

TEST_F(MagnifierTest, ViewOf270x164AtTenIsAnExactEnlargementOfThe28x17BlockRoundTheCursor)
{
    Mag->SetMagnification(10);
    EXPECT_EQ(Mag->CellsX(), 27);
    EXPECT_EQ(Mag->CellsY(), 16);
    EXPECT_EQ(Mag->View().size(), QSize(280, 174));
    EXPECT_EQ(Platform.Captures, 1);
    // The block's top-left is (400 - 135 + 121, 300 - 82 + 73), so the cursor pixel is column 14, row 9.
    for (int y = 0; y < 170; ++y)
        for (int x = 0; x < 280; ++x)
            ASSERT_EQ(ViewAt(x, y), Enlarged(x, y, 386, 291, 10)) << x << "," << y;
    for (int y = 90; y < 100; ++y)
        for (int x = 140; x < 150; ++x)
            ASSERT_EQ(ViewAt(x, y), ScreenAt(400, 300));
    EXPECT_EQ(Mag->CurColor(), FromQRgb(ScreenAt(400, 300)));
    EXPECT_EQ(Mag->Red(), 400u & 255);
    EXPECT_EQ(Mag->Green(), 300u & 255);
    EXPECT_EQ(Mag->LastX(), 400);
    EXPECT_EQ(Mag->LastY(), 300);
}

TEST_F(MagnifierTest, NearTheScreenEdgeTheBlockIsNotShiftedAndWhatLiesOffScreenIsBlack)
{
    Platform.Cursor = QPoint(0, 0);
    Mag->SetMagnification(10);
    EXPECT_EQ(ViewAt(145, 95), ScreenAt(0, 0));
    EXPECT_EQ(ViewAt(135, 95), qRgb(0, 0, 0));
    EXPECT_EQ(ViewAt(145, 85), qRgb(0, 0, 0));
    EXPECT_EQ(ViewAt(155, 105), ScreenAt(1, 1));
}

TEST_F(MagnifierTest, OddWidthAtOddMagnificationStillEnlargesExactlySoTheCursorCellSitsInTheFrame)
{
    Mag->resize(135, 85);
    Mag->SetMagnification(5); // 27 x 17 cells; the cursor cell is (14, 9)
    Mag->SetHiLite(true);
    Mag->grab();
    const QPoint cursor(400, 300);
    for (int y = 45; y < 50; ++y)
        for (int x = 70; x < 75; ++x)
            ASSERT_EQ(ViewAt(x, y), ScreenAt(cursor.x(), cursor.y()));
    EXPECT_EQ(ViewAt(69, 47), ToQRgb(Mag->HiLiteColor()));
    EXPECT_EQ(ViewAt(75, 47), ToQRgb(Mag->HiLiteColor()));
}

struct FrameCase {
    int PointSize;
    QRect Outline; // GDI style: left, top, right, bottom with right and bottom excluded
};

TEST_F(MagnifierTest, HiLiteFrameLiesOnePixelOutsideTheSampledCells)
{
    const FrameCase cases[] = {{1, QRect(QPoint(139, 89), QPoint(150, 100))},
                               {3, QRect(QPoint(129, 79), QPoint(160, 110))},
                               {5, QRect(QPoint(119, 69), QPoint(170, 120))}};
    Mag->SetMagnification(10);
    Mag->SetHiLiteColor(clMaroon);
    Mag->SetHiLite(true);
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.PointSize);
        Mag->SetPointSize(c.PointSize);
        if (c.PointSize == 1)
            Mag->pickColor(true);
        const QImage shown = Mag->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect& o = c.Outline; // inclusive corners of the outline
        for (int y = 0; y < 170; ++y)
            for (int x = 0; x < 280; ++x) {
                const bool onFrame =
                    o.contains(x, y) && (x == o.left() || x == o.right() || y == o.top() || y == o.bottom());
                const QRgb want = onFrame ? ToQRgb(clMaroon) : Enlarged(x, y, 386, 291, 10);
                ASSERT_EQ(ViewAt(x, y), want) << x << "," << y;
                if (x < 270 && y < 164) {
                    ASSERT_EQ(shown.pixel(x, y), want) << "shown " << x << "," << y;
                }
            }
    }
}

TEST_F(MagnifierTest, GridOutlinesOneCellInFourAndTheFrameIsDrawnOverIt)
{
    Mag->SetMagnification(10);
    Mag->SetGridColor(clNavy);
    Mag->SetGrid(true);
    Mag->grab();
    // 27 / 2 = 13 is odd and 16 / 2 = 8 even: columns 1, 3, ..., 27 in rows 0, 2, ..., 16.
    for (int y = 0; y < 170; ++y)
        for (int x = 0; x < 280; ++x) {
            const int c = x / 10, r = y / 10, i = x % 10, j = y % 10;
            const bool outlined = c % 2 == 1 && r % 2 == 0 && (i == 0 || i == 9 || j == 0 || j == 9);
            ASSERT_EQ(ViewAt(x, y), outlined ? ToQRgb(clNavy) : Enlarged(x, y, 386, 291, 10))
                << x << "," << y;
        }
    Mag->SetHiLiteColor(clMaroon);
    Mag->SetHiLite(true);
    Mag->grab();
    EXPECT_EQ(ViewAt(139, 89), ToQRgb(clMaroon));   // both; the frame wins
    EXPECT_EQ(ViewAt(139, 85), ToQRgb(clNavy));     // right edge of cell (13, 8), above the frame
    EXPECT_EQ(ViewAt(145, 95), ScreenAt(400, 300)); // the centre cell itself is never outlined
}

struct AverageCase {
    int Magnification;
    int PointSize;
    TColor Expected;
};

TEST_F(MagnifierTest, PointSizesOneThreeAndFiveAverageWithTruncationAlsoWhenTheViewIsShort)
{
    // Round the cursor: red 10 * (dx + 2) + (dy + 2); green 10 but 17 at (-1, -1); blue 90 at (1, 1) and
    // 255 at (2, 2). 3 x 3: red 198 / 9, green 97 / 9 = 10.8, blue 90 / 9. 5 x 5: red 550 / 25,
    // green 257 / 25, blue 345 / 25 = 13.8.
    Platform.Screen.fill(Qt::black);
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int g = (dx == -1 && dy == -1) ? 17 : 10;
            const int b = (dx == 1 && dy == 1) ? 90 : (dx == 2 && dy == 2) ? 255 : 0;
            Platform.Screen.setPixel(400 + dx, 300 + dy, qRgb(10 * (dx + 2) + dy + 2, g, b));
        }
    // At 36 the 164-pixel view has 4 rows of cells, fewer than the 5 x 5 block needs round the centre.
    const AverageCase cases[] = {{10, 1, RGB(22, 10, 0)},  {10, 3, RGB(22, 10, 10)}, {10, 5, RGB(22, 10, 13)},
                                 {36, 3, RGB(22, 10, 10)}, {36, 5, RGB(22, 10, 13)}, {36, 1, RGB(22, 10, 0)}};
    for (const AverageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "x" << c.Magnification << " point " << c.PointSize);
        Mag->SetMagnification(c.Magnification);
        Mag->SetPointSize(c.PointSize);
        EXPECT_EQ(Mag->pickColor(true), c.Expected);
        EXPECT_EQ(Mag->CurColor(), c.Expected);
    }
    Mag->SetPointSize(4);
    EXPECT_EQ(Mag->PointSize(), 1);
    EXPECT_EQ(Mag->CurColor(), RGB(22, 10, 0));
}

TEST_F(MagnifierTest, CursorStandingStillMeansNoCaptureAndNoRepaint)
{
    Mag->SetMagnification(10);
    Settle();
    const int captures = Platform.Captures, paints = Paints;
    Mag->SetCurColor(0xFFFFFFFF); // as the form leaves it, or a grabbed chip writes it
    EXPECT_EQ(Mag->pickColor(false), 0xFFFFFFFFu);
    Settle();
    EXPECT_EQ(Platform.Captures, captures);
    EXPECT_EQ(Paints, paints);
    EXPECT_EQ(Mag->Blue(), 65535u);

    Platform.Cursor = QPoint(401, 300);
    EXPECT_EQ(Mag->pickColor(false), FromQRgb(ScreenAt(401, 300)));
    Settle();
    EXPECT_EQ(Platform.Captures, captures + 1);
    EXPECT_GT(Paints, paints);
}

TEST_F(MagnifierTest, AStillCursorRecapturedTakesANewSampleOnlyWhenThePixelsChanged)
{
    Mag->SetMagnification(10);
    Mag->SetPacedPaint(true);
    Settle();
    const auto samples = Mag->Samples();
    const int paints = Paints;
    // The same pixels: read, dropped, nothing to show.
    Mag->pickColor(false, TMagnifier::TPointerRead::Fresh, TMagnifier::TStill::Recapture);
    Mag->ShowSample();
    Settle();
    EXPECT_GT(Platform.Captures, 1);
    EXPECT_EQ(Mag->Samples(), samples);
    EXPECT_EQ(Paints, paints);
    // One pixel of the view changes, away from the sampled one: the view shows it, once shown.
    Platform.Screen.setPixel(390, 295, qRgb(1, 2, 3));
    EXPECT_EQ(Mag->pickColor(false, TMagnifier::TPointerRead::Fresh, TMagnifier::TStill::Recapture),
              FromQRgb(ScreenAt(400, 300)));
    EXPECT_EQ(Mag->Samples(), samples + 1);
    Settle();
    EXPECT_EQ(Paints, paints);
    Mag->ShowSample();
    Settle();
    EXPECT_EQ(Paints, paints + 1);
    EXPECT_EQ(ViewAt((390 - 386) * 10 + 5, (295 - 291) * 10 + 5), qRgb(1, 2, 3));
    // The sampled pixel changes: a new colour.
    Platform.Screen.setPixel(400, 300, qRgb(200, 100, 50));
    EXPECT_EQ(Mag->pickColor(false, TMagnifier::TPointerRead::Fresh, TMagnifier::TStill::Recapture),
              RGB(200, 100, 50));
    EXPECT_EQ(Mag->Samples(), samples + 2);
    // A screen that cannot be read keeps the last capture and counts no sample.
    Platform.LiveSampling = false;
    Mag->pickColor(false, TMagnifier::TPointerRead::Fresh, TMagnifier::TStill::Recapture);
    EXPECT_EQ(Mag->Samples(), samples + 2);
    EXPECT_EQ(Mag->CurColor(), RGB(200, 100, 50));
}

TEST_F(MagnifierTest, PacedCapturesWaitForShowSampleWhichShowsTheLatestAndAFailedCaptureKeepsIt)
{
    Mag->SetMagnification(10);
    Mag->SetPacedPaint(true);
    Settle();
    const int paints = Paints;
    for (int x : {401, 402, 403}) {
        Platform.Cursor = QPoint(x, 300);
        Mag->pickColor(false);
    }
    Settle();
    EXPECT_EQ(Paints, paints);
    Mag->ShowSample();
    Settle();
    EXPECT_EQ(Paints, paints + 1);
    for (int y = 0; y < 170; ++y)
        for (int x = 0; x < 280; ++x)
            ASSERT_EQ(ViewAt(x, y), Enlarged(x, y, 389, 291, 10)) << x << "," << y;
    // A capture the screen refuses leaves the colour and the view of the last one that worked.
    Platform.LiveSampling = false;
    Platform.Cursor = QPoint(420, 310);
    Mag->pickColor(false);
    Mag->ShowSample();
    Settle();
    EXPECT_EQ(Mag->CurColor(), FromQRgb(ScreenAt(403, 300)));
    EXPECT_EQ(ViewAt(140, 90), ScreenAt(403, 300));
    // A forced capture does not wait.
    Platform.LiveSampling = true;
    const int before = Paints;
    Mag->pickColor(true);
    Settle();
    EXPECT_EQ(Paints, before + 1);
    EXPECT_EQ(ViewAt(140, 90), ScreenAt(420, 310));
}

TEST_F(MagnifierTest, EveryDisplaySetterRecapturesAtOnceAlsoWithTheValueItHolds)
{
    Mag->SetMagnification(10);
    const std::pair<const char*, std::function<void()>> setters[] = {
        {"Magnification", [&] { Mag->SetMagnification(6); }},
        {"PointSize", [&] { Mag->SetPointSize(5); }},
        {"HiLite", [&] { Mag->SetHiLite(true); }},
        {"HiLiteColor", [&] { Mag->SetHiLiteColor(clRed); }},
        {"Grid", [&] { Mag->SetGrid(true); }},
        {"GridColor", [&] { Mag->SetGridColor(clLime); }},
        {"Smooth", [&] { Mag->SetSmooth(true); }},
    };
    int shade = 0;
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        // The screen changes under the still cursor before each call; only a capture can see it. The
        // second call gives the setter the value it already holds.
        for (int call = 0; call < 2; ++call) {
            const QRgb fresh = qRgb(40 + 10 * shade++, 30, 20);
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    Platform.Screen.setPixel(400 + dx, 300 + dy, fresh);
            const int before = Platform.Captures;
            set();
            EXPECT_EQ(Platform.Captures, before + 1);
            EXPECT_EQ(Mag->CurColor(), FromQRgb(fresh));
        }
    }
    EXPECT_EQ(Mag->Magnification(), 6);
    EXPECT_EQ(Mag->PointSize(), 5);
}

TEST_F(MagnifierTest, MagnificationOfZeroOrLessIsIgnored)
{
    Mag->SetMagnification(0);
    Mag->SetMagnification(-4);
    EXPECT_EQ(Mag->Magnification(), 0);
    EXPECT_EQ(Platform.Captures, 0);
    Mag->SetMagnification(8);
    Mag->SetMagnification(0);
    EXPECT_EQ(Mag->Magnification(), 8);
    EXPECT_EQ(Platform.Captures, 1);
}

// The average of the side x side block round (x, y), truncated, as the magnifier must sample it.
TColor AverageAt(const QImage& screen, int x, int y, int side)
{
    const int p = side / 2;
    int r = 0, g = 0, b = 0;
    for (int dy = -p; dy <= p; ++dy)
        for (int dx = -p; dx <= p; ++dx) {
            const QRgb px = screen.pixel(x + dx, y + dy);
            r += qRed(px);
            g += qGreen(px);
            b += qBlue(px);
        }
    const int n = side * side;
    return RGB(std::uint8_t(r / n), std::uint8_t(g / n), std::uint8_t(b / n));
}

TEST_F(MagnifierTest, WithoutRoomForAViewTheColourStillFollowsTheCursorAndTheViewWaits)
{
    struct NoRoom {
        const char* Name;
        std::function<void()> Take, Give;
    };
    const NoRoom cases[] = {
        {"hidden", [&] { Mag->hide(); }, [&] { Mag->show(); }},
        {"zero height", [&] { Mag->resize(270, 0); }, [&] { Mag->resize(270, 164); }},
        {"less than a cell", [&] { Mag->resize(9, 164); }, [&] { Mag->resize(270, 164); }},
    };
    for (const NoRoom& c : cases)
        for (int side : {1, 3, 5}) {
            SCOPED_TRACE(testing::Message() << c.Name << ", point " << side);
            Platform.Cursor = QPoint(400, 300);
            Mag->SetMagnification(10);
            Mag->SetPointSize(side);
            const QImage view = Mag->View();
            c.Take();
            Settle();
            for (const QPoint p : {QPoint(250, 120), QPoint(251, 120), QPoint(600, 47)}) {
                Platform.Cursor = p;
                EXPECT_EQ(Mag->pickColor(false), AverageAt(Platform.Screen, p.x(), p.y(), side));
            }
            EXPECT_EQ(Mag->View(), view); // the view keeps its rules: no enlargement without room
            c.Give();
            Settle();
            // With room again the view is rebuilt round where the cursor is now.
            EXPECT_EQ(Mag->View().pixel(145, 95), Platform.Screen.pixel(600, 47));
            EXPECT_EQ(Mag->CurColor(), AverageAt(Platform.Screen, 600, 47, side));
        }
}

TEST_F(MagnifierTest, BeforeAnyMagnificationItSamplesTheColourAndBuildsNoView)
{
    TMagnifier fresh(Platform);
    fresh.resize(270, 164);
    fresh.show();
    for (int side : {1, 3, 5}) {
        SCOPED_TRACE(side);
        fresh.SetPointSize(side);
        for (const QPoint p : {QPoint(120, 80), QPoint(121, 82)}) {
            Platform.Cursor = p;
            EXPECT_EQ(fresh.pickColor(false), AverageAt(Platform.Screen, p.x(), p.y(), side));
        }
    }
    EXPECT_TRUE(fresh.View().isNull());
}

TEST_F(MagnifierTest, InsideAWindowNotShownYetItBuildsItsViewUnlessHiddenItself)
{
    QWidget form;
    auto* child = new TMagnifier(Platform, &form);
    child->setGeometry(0, 20, 270, 164);
    child->SetMagnification(10);
    EXPECT_EQ(child->View().size(), QSize(280, 174));
    const QImage view = child->View();
    child->hide();
    Platform.Cursor = QPoint(10, 10);
    child->SetGrid(true);
    EXPECT_EQ(child->CurColor(), FromQRgb(Platform.Screen.pixel(10, 10)));
    EXPECT_EQ(child->View(), view);
}

TEST_F(MagnifierTest, SmoothViewIsTheMitchellEnlargementOfTheSameBlock)
{
    for (int M : {10, 4}) {
        SCOPED_TRACE(M);
        Mag->SetMagnification(M);
        Mag->SetSmooth(true);
        const int cx = 270 / M, cy = 164 / M;
        const QRect block(400 - 135 + (270 - cx - 1) / 2, 300 - 82 + (164 - cy - 1) / 2, cx + 1, cy + 1);
        const QImage src = Platform.Screen.copy(block);
        QImage want(Mag->View().size(), QImage::Format_RGB32);
        want.fill(Qt::black);
        TMitchellEnlarger(M).Enlarge({reinterpret_cast<const std::uint32_t*>(src.constBits()), src.width(),
                                      src.height(), src.bytesPerLine() / 4},
                                     {reinterpret_cast<std::uint32_t*>(want.bits()), want.width(),
                                      want.height(), want.bytesPerLine() / 4});
        const QRect enlarged(0, 0, (cx + 1) * M, (cy + 1) * M);
        EXPECT_EQ(Mag->View().copy(enlarged), want.copy(enlarged));
        EXPECT_NE(Mag->View().copy(enlarged).pixel(5, 5), ScreenAt(block.x(), block.y())); // really filtered
        Mag->SetSmooth(false);
    }
}

TEST_F(MagnifierTest, SaveToFileWritesTheViewAsAWindowsBitmapAndThrowsWhenItCannot)
{
    Mag->SetMagnification(10);
    Mag->SetHiLite(true);
    Mag->grab();
    QTemporaryDir dir;
    const QString file = dir.filePath("view.bmp");
    Mag->SaveToFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(2), QByteArray("BM"));
    f.close();
    QImageReader reader(file, "bmp");
    const QImage back = reader.read().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(back, Mag->View()); // the frame included

    EXPECT_THROW(Mag->SaveToFile(dir.filePath("missing/view.bmp")), std::runtime_error);
}

TEST_F(MagnifierTest, ErasesNothingIsNotFocusableAndShowsItsColourOnlyBeforeTheFirstCapture)
{
    EXPECT_TRUE(Mag->testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_EQ(Mag->focusPolicy(), Qt::NoFocus);
    Mag->SetColor(clSilver);
    EXPECT_EQ(Mag->grab().toImage().pixel(10, 10), ToQRgb(clSilver));
    Mag->SetMagnification(10);
    EXPECT_EQ(Mag->grab().toImage().pixel(10, 10), Enlarged(10, 10, 386, 291, 10));
}

} // namespace

namespace {

// A control larger than the screens can show (a size from a damaged settings file) allocates nothing:
// neither the captured block nor the view follow its size.
TEST_F(MagnifierTest, AViewLargerThanTheScreensAllocatesNothing)
{
    QWidget form; // never shown, so that only the control's own images take memory
    auto* child = new TMagnifier(Platform, &form);
    struct Case {
        std::vector<QRect> screens;
        QSize size;
        bool captures;
    };
    const Case cases[] = {
        {{QRect(0, 0, 800, 600), QRect(800, 0, 640, 480)}, {1440, 600}, true},
        {{QRect(0, 0, 800, 600), QRect(800, 0, 640, 480)}, {1442, 100}, false},
        {{QRect(0, 0, 800, 600)}, {100, 602}, false},
        {{}, {1000000, 164}, false}, // no screen known: X11's coordinate range bounds it
    };
    for (const Case& c : cases) {
        Platform.Screens = c.screens;
        // A control that is not shown hears of its size at the next magnification.
        child->resize(10, 10);
        child->SetMagnification(3);
        ASSERT_EQ(child->View().width(), 13);
        const int before = Platform.Captures;
        child->resize(c.size);
        child->SetMagnification(2);
        ASSERT_EQ(child->size(), c.size);
        EXPECT_EQ(Platform.Captures, before + (c.captures ? 1 : 0)) << c.size.width();
        EXPECT_EQ(child->View().width(), c.captures ? c.size.width() + 2 : 13) << c.size.width();
    }
}

// The colours of a table computed outside the program from the paper's matrices, one pixel each in a
// row of the block, under each simulation: the view shows them as the table has them, the grid and the
// frame keep their own colours, the sampled colour stays the screen's, and a still screen stays still.
TEST_F(MagnifierTest, EachSimulationShowsTheTablesColoursWithGridFrameAndColourTrue)
{
    QFile table(QStringLiteral(TINTWISE_TEST_DATA "/vision.tsv"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    struct Row {
        QRgb In, Seen;
    };
    std::map<QString, std::vector<Row>> kinds;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split('\t');
        if (line.startsWith('#') || f.size() != 3)
            continue;
        kinds[QString::fromLatin1(f[1])].push_back(
            {0xFF000000u | f[0].toUInt(nullptr, 16), 0xFF000000u | f[2].toUInt(nullptr, 16)});
    }
    const std::pair<const char*, TColorVision> visions[] = {{"protanopia", TColorVision::Protanopia},
                                                            {"deuteranopia", TColorVision::Deuteranopia},
                                                            {"tritanopia", TColorVision::Tritanopia},
                                                            {"achromatopsia", TColorVision::Achromatopsia}};
    ASSERT_EQ(kinds.size(), std::size(visions));
    // Block (386, 291) to (413, 307) at magnification 10: the colours go along its row 4, from column 1.
    const std::vector<Row>& colours = kinds.begin()->second;
    ASSERT_LE(colours.size(), 26u);
    for (std::size_t i = 0; i < colours.size(); ++i)
        Platform.Screen.setPixel(387 + int(i), 295, colours[i].In);
    Mag->SetMagnification(10);
    Mag->SetGrid(true);
    Mag->SetGridColor(RGB(0, 0, 255));
    Mag->SetHiLite(true);
    Mag->SetHiLiteColor(RGB(0, 255, 0));
    for (bool smooth : {false, true}) {
        Mag->SetSmooth(smooth);
        for (const auto& [name, vision] : visions) {
            SCOPED_TRACE(testing::Message() << name << (smooth ? " smooth" : ""));
            const std::vector<Row>& rows = kinds.at(QString::fromLatin1(name));
            ASSERT_EQ(rows.size(), colours.size());
            Mag->SetSimulation(vision);
            Mag->repaint();
            for (std::size_t i = 0; i < rows.size(); ++i) {
                ASSERT_EQ(rows[i].In, colours[i].In);
                // Cell centres are exact with the nearest enlargement; smoothing blends neighbours.
                if (!smooth) {
                    EXPECT_EQ(ViewAt(int(1 + i) * 10 + 5, 45), rows[i].Seen) << i;
                }
            }
            // Grid (an outlined cell: column 1, row 0) and frame (round column 14, row 9) are drawn true.
            EXPECT_EQ(ViewAt(10, 0), qRgb(0, 0, 255));
            EXPECT_EQ(ViewAt(139, 95), qRgb(0, 255, 0));
            EXPECT_EQ(Mag->CurColor(), FromQRgb(ScreenAt(400, 300)));
            // A still pointer over a still screen: the recapture finds nothing new.
            const auto samples = Mag->Samples();
            Mag->pickColor(false, TMagnifier::TPointerRead::Fresh, TMagnifier::TStill::Recapture);
            EXPECT_EQ(Mag->Samples(), samples);
        }
    }
    // Normal vision shows the screen as it is again.
    Mag->SetSmooth(false);
    Mag->SetSimulation(TColorVision::Normal);
    EXPECT_EQ(Mag->Simulation(), TColorVision::Normal);
    Mag->repaint();
    EXPECT_EQ(ViewAt(15, 45), colours[0].In);
}

} // namespace
