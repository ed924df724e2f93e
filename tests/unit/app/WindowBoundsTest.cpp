#include "app/WindowBounds.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>

namespace tw {
void PrintTo(const TWindowBounds& b, std::ostream* os)
{
    *os << '(' << b.X << ", " << b.Y << ", " << b.Width << " x " << b.Height << ')';
}
} // namespace tw

namespace {

using tw::TWindowBounds;
using tw::UsableWindowBounds;

constexpr int kMinWidth = 284, kMinHeight = 449, kCaption = 28;
constexpr int kIntMax = std::numeric_limits<int>::max(), kIntMin = std::numeric_limits<int>::min();

struct Case {
    const char* what;
    TWindowBounds saved;
    TWindowBounds got;
};

void Check(const std::vector<QRect>& screens, std::initializer_list<Case> cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(UsableWindowBounds(c.saved, screens, kMinWidth, kMinHeight, kCaption), c.got) << c.what;
}

TEST(WindowBounds, OneScreen)
{
    Check({QRect(0, 0, 1280, 800)},
          {
              {"defaults", {200, 150, 284, 463}, {200, 150, 284, 463}},
              {"fully visible, at the far corner", {996, 337, 284, 463}, {996, 337, 284, 463}},
              {"partly off the left, grip kept", {-184, 10, 284, 463}, {-184, 10, 284, 463}},
              {"partly off the bottom, caption kept", {500, 772, 284, 463}, {500, 772, 284, 463}},
              {"too little caption left on the left", {-185, 10, 284, 463}, {0, 10, 284, 463}},
              {"caption above the screen", {300, -1, 284, 463}, {300, 0, 284, 463}},
              {"caption below the screen", {300, 773, 284, 463}, {300, 337, 284, 463}},
              {"Height=-5", {200, 150, 284, -5}, {200, 150, 284, kMinHeight}},
              {"Height=28", {200, 150, 284, 28}, {200, 150, 284, kMinHeight}},
              {"narrower than the least width", {200, 150, 10, 463}, {200, 150, kMinWidth, 463}},
              {"Width=1000000", {200, 150, 1000000, 463}, {200, 150, 1280, 463}},
              {"Width=2000000000", {0, 0, 2000000000, 463}, {0, 0, 1280, 463}},
              {"both at the int maximum", {0, 0, kIntMax, kIntMax}, {0, 0, 1280, 800}},
              {"X=-100000", {-100000, 150, 284, 463}, {0, 150, 284, 463}},
              {"extreme corners", {kIntMin, kIntMax, 284, 463}, {0, 337, 284, 463}},
              {"the far side", {kIntMax, kIntMin, kIntMax, kIntMin}, {0, 0, 1280, kMinHeight}},
          });
}

// Side by side, the right-hand one taller and higher: the gap under the left one is on no screen.
TEST(WindowBounds, TwoScreens)
{
    Check({QRect(0, 0, 1280, 800), QRect(1280, -200, 1920, 1200)},
          {
              {"on the second screen, above the first's top", {2000, -150, 284, 463}, {2000, -150, 284, 463}},
              {"across the two screens", {1200, 100, 284, 463}, {1200, 100, 284, 463}},
              {"caption in the gap under the first", {100, 900, 284, 463}, {100, 337, 284, 463}},
              {"above the first screen, nearer the second", {1200, -300, 284, 463}, {1280, -200, 284, 463}},
              {"far right, onto the second", {100000, 500, 284, 463}, {2916, 500, 284, 463}},
              {"as wide as both together", {0, 0, 1000000, 1000000}, {0, 0, 3200, 1200}},
          });
}

// A desktop smaller than the least size still gets a window of the least size, caption on the screen.
TEST(WindowBounds, ATinyScreenAndNoScreen)
{
    Check({QRect(0, 0, 200, 300)}, {{"caption kept", {50, 50, 284, 463}, {50, 50, kMinWidth, kMinHeight}},
                                    {"off it", {500, 50, 284, 463}, {0, 0, kMinWidth, kMinHeight}}});
    // Nothing known about the screens: sizes and positions stay inside X11's 16-bit range.
    Check({}, {
                  {"kept", {-10, 5, 300, 500}, {-10, 5, 300, 500}},
                  {"X=-100000", {-100000, 0, 284, 463}, {-32768, 0, 284, 463}},
                  {"huge", {40000, 0, 2000000000, 463}, {0, 0, 32767, 463}},
              });
}

// A first start places the design bounds wholly on the screen its caption is on: a 1024 x 768 screen at a
// scale of 1.25 is 820 x 615 logical pixels, less than the design height; nothing moves where all fits.
TEST(WindowBounds, AFirstStartShowsTheWholeWindow)
{
    const TWindowBounds design{200, 150, 284, 639};
    struct FirstCase {
        const char* what;
        std::vector<QRect> screens;
        TWindowBounds got;
    };
    for (const FirstCase& c : {
             FirstCase{"768 high at 1.25", {QRect(0, 0, 820, 615)}, {200, 0, 284, 615}},
             FirstCase{"room for all", {QRect(0, 0, 1280, 800)}, design},
             FirstCase{"narrow and low", {QRect(0, 0, 400, 700)}, {116, 61, 284, 639}},
             FirstCase{"on the second of two",
                       {QRect(-1000, 0, 1000, 800), QRect(0, 100, 819, 614)},
                       {200, 100, 284, 614}},
             FirstCase{"lower than the least height", {QRect(0, 0, 820, 400)}, {200, 0, 284, kMinHeight}},
         })
        EXPECT_EQ(tw::FirstStartBounds(design, c.screens, kMinWidth, kMinHeight, kCaption), c.got) << c.what;
}

} // namespace
