#include "platform/ScreenScale.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

using tw::TScreenScale;

// The device pixel a position lies in.
QPoint PixelOf(QPointF p) { return {int(std::floor(p.x() + 1e-6)), int(std::floor(p.y() + 1e-6))}; }

TEST(ScreenScale, EveryDevicePixelComesBackThroughLogicalPixels)
{
    // One screen at each scale, and two side by side: 1 on the left, 2 on the right (Qt keeps each
    // screen's device origin as its logical one).
    const std::vector<std::vector<TScreenScale>> layouts{
        {{QRect(0, 0, 1280, 800), 1.}},
        {{QRect(0, 0, 1024, 614), 1.25}},
        {{QRect(0, 0, 853, 533), 1.5}},
        {{QRect(0, 0, 640, 400), 2.}},
        {{QRect(0, 0, 1280, 800), 1.}, {QRect(1280, 0, 512, 384), 2.}},
    };
    for (const auto& screens : layouts) {
        for (const TScreenScale& s : screens) {
            const QRect d = s.Device();
            for (int x = d.left(); x <= d.right(); ++x)
                for (int y : {d.top(), d.top() + 1, d.bottom()}) {
                    const QPointF logical = tw::DeviceToLogical(QPointF(x, y), screens);
                    ASSERT_EQ(PixelOf(tw::LogicalToDevice(logical, screens)), QPoint(x, y))
                        << "scale " << s.Factor << " at " << x << "," << y;
                }
        }
    }
}

TEST(ScreenScale, PositionsAndRectanglesMapOnTheScreenTheyLieOn)
{
    const std::vector<TScreenScale> mixed{{QRect(0, 0, 1280, 800), 1.}, {QRect(1280, 0, 512, 384), 2.}};
    EXPECT_EQ(mixed[1].Device(), QRect(1280, 0, 1024, 768));
    EXPECT_EQ(tw::DeviceToLogical(QPointF(1279, 5), mixed), QPointF(1279, 5));
    EXPECT_EQ(tw::DeviceToLogical(QPointF(1281, 5), mixed), QPointF(1280.5, 2.5));
    EXPECT_EQ(tw::LogicalToDevice(QPointF(1300.5, 10), mixed), QPointF(1321, 20));
    // A widget on the doubled screen covers twice its pixels; the monitor's device rectangle is the
    // screen's logical one.
    EXPECT_EQ(tw::LogicalToDeviceRect(QRect(1290, 10, 30, 40), mixed), QRect(1300, 20, 60, 80));
    EXPECT_EQ(tw::DeviceToLogicalRect(QRect(1280, 0, 1024, 768), mixed), QRect(1280, 0, 512, 384));

    // At 1.25 a rectangle's edges go to the nearest device pixel one way and outwards the other, so that
    // a window placed there covers the whole monitor.
    const std::vector<TScreenScale> quarter{{QRect(0, 0, 1843, 640), 1.25}};
    EXPECT_EQ(tw::LogicalToDeviceRect(QRect(10, 20, 30, 40), quarter), QRect(13, 25, 37, 50));
    EXPECT_EQ(tw::DeviceToLogicalRect(QRect(1280, 0, 1024, 768), quarter), QRect(1024, 0, 820, 615));
    EXPECT_EQ(tw::DeviceToLogicalRect(QRect(0, 0, 1280, 800), quarter), QRect(0, 0, 1024, 640));

    // Nothing known: nothing scaled.
    EXPECT_EQ(tw::LogicalToDevice(QPointF(3.5, 4), {}), QPointF(3.5, 4));
    EXPECT_EQ(tw::DeviceToLogicalRect(QRect(1, 2, 3, 4), {}), QRect(1, 2, 3, 4));
}

} // namespace
