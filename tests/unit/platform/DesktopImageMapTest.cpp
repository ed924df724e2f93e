// Pointer positions to pixels of a still image of the desktop: whole and fractional scales, and several
// screens of one scale with different sizes and offsets.
#include "platform/DesktopImageMap.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace tw;

namespace {

struct TScaleCase {
    double Scale;
    QRect Desktop; // pointer coordinates
};

class ScaleTest : public ::testing::TestWithParam<TScaleCase> {};

// At a uniform scale s the pointer's pixel (x, y) covers image pixels [s*x, s*(x+1)): the one it maps to
// lies in it, and every whole position maps to the pixel that holds its top-left corner.
TEST_P(ScaleTest, EveryPointerPixelLandsOnTheImagePixelsItCovers)
{
    const TScaleCase c = GetParam();
    const QSize image(int(c.Desktop.width() * c.Scale), int(c.Desktop.height() * c.Scale));
    for (int x = c.Desktop.left(); x <= c.Desktop.right(); x += 7)
        for (int y = c.Desktop.top(); y <= c.Desktop.bottom(); y += 5) {
            const QPoint px = DesktopToImage(QPointF(x, y), c.Desktop, image);
            const double left = (x - c.Desktop.x()) * c.Scale, top = (y - c.Desktop.y()) * c.Scale;
            EXPECT_EQ(px.x(), int(std::floor(left))) << x;
            EXPECT_EQ(px.y(), int(std::floor(top))) << y;
            EXPECT_GE(px.x() + 1, left);
            EXPECT_LT(px.x(), left + c.Scale);
            // And back: the image pixel overlaps the pointer pixel it came from.
            const QPointF from = ImageToDesktop(px, c.Desktop, image);
            const QPointF to = ImageToDesktop(px + QPoint(1, 1), c.Desktop, image);
            EXPECT_LT(from.x(), x + 1);
            EXPECT_GT(to.x(), x);
            EXPECT_LT(from.y(), y + 1);
            EXPECT_GT(to.y(), y);
        }
    // Whole pixels of the image at the edges, nothing beyond.
    EXPECT_EQ(DesktopToImage(QPointF(c.Desktop.right() + 0.999, c.Desktop.bottom() + 0.999), c.Desktop, image),
              QPoint(image.width() - 1, image.height() - 1));
    EXPECT_EQ(DesktopToImage(QPointF(c.Desktop.left() - 50, c.Desktop.top() - 50), c.Desktop, image),
              QPoint(0, 0));
}

INSTANTIATE_TEST_SUITE_P(UniformScales, ScaleTest,
                         ::testing::Values(TScaleCase{1.0, QRect(0, 0, 1280, 800)},
                                           TScaleCase{1.25, QRect(0, 0, 1536, 864)},
                                           TScaleCase{1.5, QRect(0, 0, 1280, 720)},
                                           TScaleCase{2.0, QRect(0, 0, 1440, 900)},
                                           TScaleCase{1.25, QRect(-1024, 0, 2560, 864)}));

// Two screens of scale 2: 1280 x 800 at (0, 0) and 1024 x 768 at (1280, 200). Their bounding rectangle is
// 2304 x 1000, the image 4608 x 2000; each screen's part of the image is its own geometry doubled.
TEST(DesktopImageMap, TwoScreensWithAnOffsetShareOneScale)
{
    const QRect left(0, 0, 1280, 800), right(1280, 200, 1024, 768);
    const QRect desktop = left | right;
    const QSize image(2 * desktop.width(), 2 * desktop.height());
    EXPECT_EQ(ImageRectOf(left, desktop, image), QRectF(0, 0, 2560, 1600));
    EXPECT_EQ(ImageRectOf(right, desktop, image), QRectF(2560, 400, 2048, 1536));
    EXPECT_EQ(DesktopToImage(QPointF(1280, 200), desktop, image), QPoint(2560, 400));
    EXPECT_EQ(DesktopToImage(QPointF(2303, 967), desktop, image), QPoint(4606, 1934));
    EXPECT_EQ(DesktopToImage(QPointF(1279.5, 799.5), desktop, image), QPoint(2559, 1599));
    // The same layout shifted (a screen left of the primary one) maps the same pixels.
    const QRect shifted = desktop.translated(-1280, -200);
    EXPECT_EQ(DesktopToImage(QPointF(0, 0), shifted, image), QPoint(2560, 400));
}

TEST(DesktopImageMap, AnEmptyImageOrDesktopMapsNowhere)
{
    EXPECT_EQ(DesktopToImage(QPointF(5, 5), QRect(), QSize(10, 10)), QPoint());
    EXPECT_EQ(DesktopToImage(QPointF(5, 5), QRect(0, 0, 10, 10), QSize()), QPoint());
}

} // namespace
