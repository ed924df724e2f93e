// The one list of web colour names and the two tables made from it.
#include "toolkit/WebColors.h"

#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace tw;

namespace {

std::string Lower(const char* s) { return QString::fromLatin1(s).toLower().toStdString(); }

TEST(WebColors, BothTablesComeFromTheListWithEverySpellingPair)
{
    const auto list = WebColors();
    const auto css = CssColorNames();
    const auto readout = ReadoutColorNames();
    ASSERT_EQ(list.size(), 148u);
    ASSERT_EQ(css.size(), 148u);
    ASSERT_EQ(readout.size(), 138u);

    // Every CSS name where the readout shows more than it in other case, or shows it under another name
    // ("" here).
    const std::map<std::string, std::string> unlike = {
        {"aqua", "Cyan or Aqua"},
        {"fuchsia", "Magenta or Fuchia"},
        {"cyan", ""},
        {"magenta", ""},
        {"darkgrey", ""},
        {"darkslategrey", ""},
        {"dimgrey", ""},
        {"grey", ""},
        {"lightgray", ""},
        {"lightslategrey", ""},
        {"slategrey", ""},
        {"rebeccapurple", ""},
    };
    std::map<std::string, std::uint32_t> shown;
    for (const TNamedColor& r : readout)
        shown[r.Name] = r.RRGGBB;

    std::size_t unlikeSeen = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string name = css[i].Name;
        SCOPED_TRACE(name);
        EXPECT_EQ(css[i].RRGGBB, list[i].RRGGBB);
        const std::string spelling = list[i].Readout ? list[i].Readout : "";
        if (const auto u = unlike.find(name); u != unlike.end()) {
            ++unlikeSeen;
            EXPECT_EQ(spelling, u->second);
        } else {
            EXPECT_EQ(Lower(list[i].Readout), name);
        }
        if (list[i].Readout) {
            // The readout shows this spelling for this very colour.
            ASSERT_EQ(shown.count(spelling), 1u);
            EXPECT_EQ(shown[spelling], list[i].RRGGBB);
        } else if (name != "rebeccapurple") {
            // A name the readout folds into another entry has that entry's colour.
            EXPECT_TRUE(std::any_of(readout.begin(), readout.end(),
                                    [&](const TNamedColor& r) { return r.RRGGBB == list[i].RRGGBB; }));
        }
    }
    EXPECT_EQ(unlikeSeen, unlike.size());
    EXPECT_EQ(std::count_if(readout.begin(), readout.end(),
                            [](const TNamedColor& r) { return r.RRGGBB == 0x663399; }),
              0);
}

} // namespace
