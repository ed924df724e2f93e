/*
 * Checks the colour helpers in two ways: hand-picked values run through the component, web-safe,
 * darkness and name functions together, and a walk over NamedColors() looks each entry up again
 * with ColorNameOf. A TColor keeps red in its low byte and blue from bit 16 up, while the name
 * table stores RRGGBB, so the second test reorders the bytes before the lookup. An empty expected
 * name means the colour has none.
 */
#include "magnifier/ColorFacts.h"
#include "magnifier/ColorNames.h"
#include "toolkit/Color.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace tw;

namespace {

struct FactCase {
    std::uint32_t C;
    std::uint32_t Red, Green, Blue;
    bool WebSafe, Dark;
    const char* Name;
};

const FactCase Cases[] = {
    {0x00000000, 0, 0, 0, true, true, "Black"},
    {0x00FFFFFF, 255, 255, 255, true, false, "White"},
    {0x00FF0000, 0, 0, 255, true, true, "Blue"}, // blue has no limit of its own
    {0x0000FFFF, 255, 255, 0, true, false, "Yellow"},
    {RGB(100, 200, 200), 100, 200, 200, false, false, ""}, // sum 500, no component above 200
    {RGB(200, 200, 0), 200, 200, 0, false, false, ""},     // sum 400
    {RGB(150, 0, 150), 150, 0, 150, false, true, ""},      // sum 300
    {RGB(150, 200, 0), 150, 200, 0, false, true, ""},      // sum 350 and green 200: limits are strict
    {RGB(0, 201, 0), 0, 201, 0, false, false, ""},
    {RGB(201, 0, 0), 201, 0, 0, false, false, ""},
    {RGB(102, 51, 51), 102, 51, 51, true, true, ""},
    {RGB(103, 51, 51), 103, 51, 51, false, true, ""},
    {0x00FF00FF, 255, 0, 255, true, false, "Magenta or Fuchia"},
    {0x00FFFF00, 0, 255, 255, true, false, "Cyan or Aqua"},
    {0x00D3D3D3, 0xD3, 0xD3, 0xD3, false, false, "LightGrey"},
    {0x00A9A9A9, 0xA9, 0xA9, 0xA9, false, false, "DarkGray"}, // sum 507
    {0x004763FF, 0xFF, 0x63, 0x47, false, false, "Tomato"},
    // The top byte is not masked: it stays in Blue, and 65535 is a multiple of 51.
    {0xFFFFFFFF, 255, 255, 65535, true, false, ""},
    {0x01000000, 0, 0, 256, false, true, ""}, // black with a top byte is no longer "Black"
};

} // namespace

TEST(ColorFacts, ComponentsWebSafetyDarknessAndName)
{
    for (const FactCase& c : Cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.C);
        EXPECT_EQ(ColorRed(c.C), c.Red);
        EXPECT_EQ(ColorGreen(c.C), c.Green);
        EXPECT_EQ(ColorBlue(c.C), c.Blue);
        // Each component has to be a multiple of 51: 102 is 2 x 51 and passes, 103 fails, and so
        // does 256, which is 5 x 51 + 1.
        EXPECT_EQ(IsWebSafe(c.C), c.WebSafe);
        // In these rows a sum of 350 is still dark and 400 is not, but red or green above 200
        // makes a colour light whatever the sum.
        EXPECT_EQ(IsDarkColor(c.C), c.Dark);
        EXPECT_EQ(ColorNameOf(c.C).toStdString(), c.Name);
    }
}

TEST(ColorNames, TableHasItsOwnSpellingsAndEveryEntryIsFoundByItsValue)
{
    const auto table = NamedColors();
    ASSERT_EQ(table.size(), 138u);
    std::set<std::string> names;
    for (const TNamedColor& e : table) {
        EXPECT_TRUE(names.insert(e.Name).second) << e.Name;
        const TColor c =
            RGB(std::uint8_t(e.RRGGBB >> 16), std::uint8_t(e.RRGGBB >> 8), std::uint8_t(e.RRGGBB));
        // Values must be unique as well as names: if two entries shared one value, the lookup
        // could return only one of them and the other would fail here.
        EXPECT_EQ(ColorNameOf(c).toStdString(), e.Name);
        EXPECT_EQ(ColorNameOf(c | 0xFF000000u), QString());
    }
    for (const char* n : {"Cyan or Aqua", "Magenta or Fuchia", "LightGrey", "LightSlateGray", "Honeydew"})
        EXPECT_EQ(names.count(n), 1u) << n;
    for (const char* n : {"Aqua", "Cyan", "Fuchsia", "Magenta", "LightGray", "DarkGrey"})
        EXPECT_EQ(names.count(n), 0u) << n;
    EXPECT_EQ(ColorNameOf(RGB(0x12, 0x34, 0x56)), QString());
}
