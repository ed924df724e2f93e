/*
 * Derives two colour tables at compile time from a single hand-written list. Each entry's CSS name
 * is lowered into a fixed buffer, and the CSS table pairs pointers to those buffers with the
 * colour values, in list order. The readout table takes only the entries that have a Readout and
 * sorts them by that text. Static assertions then check the counts, the ordering and the
 * uniqueness of readout values, so an edit that breaks one of these does not compile. The
 * functions at the end only hand out views of the arrays.
 */
#include "toolkit/WebColors.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tw {

namespace {

// The readout folds the CSS names that share a colour into one: "Cyan or Aqua", the grey/gray pairs
// under one spelling ("LightGrey" is its only grey with an e), and it leaves rebeccapurple out.
constexpr TWebColor List[] = {
    {"AliceBlue", 0xF0F8FF},
    {"AntiqueWhite", 0xFAEBD7},
    {"Cyan or Aqua", 0x00FFFF, "aqua"},
    {"Aquamarine", 0x7FFFD4},
    {"Azure", 0xF0FFFF},
    {"Beige", 0xF5F5DC},
    {"Bisque", 0xFFE4C4},
    {"Black", 0x000000},
    {"BlanchedAlmond", 0xFFEBCD},
    {"Blue", 0x0000FF},
    {"BlueViolet", 0x8A2BE2},
    {"Brown", 0xA52A2A},
    {"BurlyWood", 0xDEB887},
    {"CadetBlue", 0x5F9EA0},
    {"Chartreuse", 0x7FFF00},
    {"Chocolate", 0xD2691E},
    {"Coral", 0xFF7F50},
    {"CornflowerBlue", 0x6495ED},
    {"Cornsilk", 0xFFF8DC},
    {"Crimson", 0xDC143C},
    {nullptr, 0x00FFFF, "cyan"},
    {"DarkBlue", 0x00008B},
    {"DarkCyan", 0x008B8B},
    {"DarkGoldenrod", 0xB8860B},
    {"DarkGray", 0xA9A9A9},
    {"DarkGreen", 0x006400},
    {nullptr, 0xA9A9A9, "darkgrey"},
    {"DarkKhaki", 0xBDB76B},
    {"DarkMagenta", 0x8B008B},
    {"DarkOliveGreen", 0x556B2F},
    {"DarkOrange", 0xFF8C00},
    {"DarkOrchid", 0x9932CC},
    {"DarkRed", 0x8B0000},
    {"DarkSalmon", 0xE9967A},
    {"DarkSeaGreen", 0x8FBC8F},
    {"DarkSlateBlue", 0x483D8B},
    {"DarkSlateGray", 0x2F4F4F},
    {nullptr, 0x2F4F4F, "darkslategrey"},
    {"DarkTurquoise", 0x00CED1},
    {"DarkViolet", 0x9400D3},
    {"DeepPink", 0xFF1493},
    {"DeepSkyBlue", 0x00BFFF},
    {"DimGray", 0x696969},
    {nullptr, 0x696969, "dimgrey"},
    {"DodgerBlue", 0x1E90FF},
    {"FireBrick", 0xB22222},
    {"FloralWhite", 0xFFFAF0},
    {"ForestGreen", 0x228B22},
    {"Magenta or Fuchia", 0xFF00FF, "fuchsia"},
    {"Gainsboro", 0xDCDCDC},
    {"GhostWhite", 0xF8F8FF},
    {"Gold", 0xFFD700},
    {"Goldenrod", 0xDAA520},
    {"Gray", 0x808080},
    {"Green", 0x008000},
    {"GreenYellow", 0xADFF2F},
    {nullptr, 0x808080, "grey"},
    {"Honeydew", 0xF0FFF0},
    {"HotPink", 0xFF69B4},
    {"IndianRed", 0xCD5C5C},
    {"Indigo", 0x4B0082},
    {"Ivory", 0xFFFFF0},
    {"Khaki", 0xF0E68C},
    {"Lavender", 0xE6E6FA},
    {"LavenderBlush", 0xFFF0F5},
    {"LawnGreen", 0x7CFC00},
    {"LemonChiffon", 0xFFFACD},
    {"LightBlue", 0xADD8E6},
    {"LightCoral", 0xF08080},
    {"LightCyan", 0xE0FFFF},
    {"LightGoldenrodYellow", 0xFAFAD2},
    {nullptr, 0xD3D3D3, "lightgray"},
    {"LightGreen", 0x90EE90},
    {"LightGrey", 0xD3D3D3},
    {"LightPink", 0xFFB6C1},
    {"LightSalmon", 0xFFA07A},
    {"LightSeaGreen", 0x20B2AA},
    {"LightSkyBlue", 0x87CEFA},
    {"LightSlateGray", 0x778899},
    {nullptr, 0x778899, "lightslategrey"},
    {"LightSteelBlue", 0xB0C4DE},
    {"LightYellow", 0xFFFFE0},
    {"Lime", 0x00FF00},
    {"LimeGreen", 0x32CD32},
    {"Linen", 0xFAF0E6},
    {nullptr, 0xFF00FF, "magenta"},
    {"Maroon", 0x800000},
    {"MediumAquamarine", 0x66CDAA},
    {"MediumBlue", 0x0000CD},
    {"MediumOrchid", 0xBA55D3},
    {"MediumPurple", 0x9370DB},
    {"MediumSeaGreen", 0x3CB371},
    {"MediumSlateBlue", 0x7B68EE},
    {"MediumSpringGreen", 0x00FA9A},
    {"MediumTurquoise", 0x48D1CC},
    {"MediumVioletRed", 0xC71585},
    {"MidnightBlue", 0x191970},
    {"MintCream", 0xF5FFFA},
    {"MistyRose", 0xFFE4E1},
    {"Moccasin", 0xFFE4B5},
    {"NavajoWhite", 0xFFDEAD},
    {"Navy", 0x000080},
    {"OldLace", 0xFDF5E6},
    {"Olive", 0x808000},
    {"OliveDrab", 0x6B8E23},
    {"Orange", 0xFFA500},
    {"OrangeRed", 0xFF4500},
    {"Orchid", 0xDA70D6},
    {"PaleGoldenrod", 0xEEE8AA},
    {"PaleGreen", 0x98FB98},
    {"PaleTurquoise", 0xAFEEEE},
    {"PaleVioletRed", 0xDB7093},
    {"PapayaWhip", 0xFFEFD5},
    {"PeachPuff", 0xFFDAB9},
    {"Peru", 0xCD853F},
    {"Pink", 0xFFC0CB},
    {"Plum", 0xDDA0DD},
    {"PowderBlue", 0xB0E0E6},
    {"Purple", 0x800080},
    {nullptr, 0x663399, "rebeccapurple"},
    {"Red", 0xFF0000},
    {"RosyBrown", 0xBC8F8F},
    {"RoyalBlue", 0x4169E1},
    {"SaddleBrown", 0x8B4513},
    {"Salmon", 0xFA8072},
    {"SandyBrown", 0xF4A460},
    {"SeaGreen", 0x2E8B57},
    {"Seashell", 0xFFF5EE},
    {"Sienna", 0xA0522D},
    {"Silver", 0xC0C0C0},
    {"SkyBlue", 0x87CEEB},
    {"SlateBlue", 0x6A5ACD},
    {"SlateGray", 0x708090},
    {nullptr, 0x708090, "slategrey"},
    {"Snow", 0xFFFAFA},
    {"SpringGreen", 0x00FF7F},
    {"SteelBlue", 0x4682B4},
    {"Tan", 0xD2B48C},
    {"Teal", 0x008080},
    {"Thistle", 0xD8BFD8},
    {"Tomato", 0xFF6347},
    {"Turquoise", 0x40E0D0},
    {"Violet", 0xEE82EE},
    {"Wheat", 0xF5DEB3},
    {"White", 0xFFFFFF},
    {"WhiteSmoke", 0xF5F5F5},
    {"Yellow", 0xFFFF00},
    {"YellowGreen", 0x9ACD32},
};

// Sizes both CSS arrays, so one index means the same entry in List, CssSpellings and CssTable.
constexpr std::size_t ListSize = std::size(List);

// Changes ASCII capitals only, whatever the locale, and can run at compile time, which
// std::tolower cannot.
constexpr char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Room for "lightgoldenrodyellow" and its terminator.
using TSpelling = std::array<char, 21>;

constexpr std::array<TSpelling, ListSize> MakeCssSpellings()
{
    std::array<TSpelling, ListSize> out{};
    for (std::size_t i = 0; i < ListSize; ++i) {
        // Css wins where it is given: "Cyan or Aqua" yields "aqua", while "AliceBlue" has no Css
        // and yields "aliceblue". An entry with a null Readout must therefore have a Css name.
        const std::string_view from = List[i].Css ? List[i].Css : List[i].Readout;
        // Equality is refused too, since one byte must remain for the terminator: 20 letters fit
        // in the 21 bytes, 21 do not.
        if (from.size() >= out[i].size())
            throw "a CSS name longer than its buffer"; // stops the compilation
        // The terminator needs no write of its own, because out{} zeroed every buffer.
        for (std::size_t j = 0; j < from.size(); ++j)
            out[i][j] = Lower(from[j]);
    }
    return out;
}

// A named constant with static storage, because CssTable keeps pointers into these buffers;
// pointers into a temporary could not be part of a constexpr table.
constexpr std::array<TSpelling, ListSize> CssSpellings = MakeCssSpellings();

constexpr std::array<TNamedColor, ListSize> MakeCssTable()
{
    std::array<TNamedColor, ListSize> out{};
    for (std::size_t i = 0; i < ListSize; ++i)
        out[i] = {CssSpellings[i].data(), List[i].RRGGBB};
    return out;
}

constexpr std::array<TNamedColor, ListSize> CssTable = MakeCssTable();

// Must apply the same test as the loop in MakeReadoutTable, which fills an array of exactly this
// size.
constexpr std::size_t ReadoutCount =
    std::count_if(std::begin(List), std::end(List), [](const TWebColor& e) { return e.Readout != nullptr; });

constexpr std::array<TNamedColor, ReadoutCount> MakeReadoutTable()
{
    std::array<TNamedColor, ReadoutCount> out{};
    std::size_t n = 0;
    for (const TWebColor& e : List)
        if (e.Readout)
            out[n++] = {e.Readout, e.RRGGBB};
    // The list follows the CSS names, which is not always the readout's order: "Cyan or Aqua"
    // stands at "aqua", before "Aquamarine", and the sort moves it between "Crimson" and
    // "DarkBlue".
    std::sort(out.begin(), out.end(), [](const TNamedColor& a, const TNamedColor& b) {
        return std::string_view(a.Name) < std::string_view(b.Name);
    });
    return out;
}

constexpr std::array<TNamedColor, ReadoutCount> ReadoutTable = MakeReadoutTable();

// Compares neighbours by byte value. Being strict, it also rejects a name that occurs twice; an
// empty table or one with a single entry passes.
constexpr bool StrictlyAlphabetical(std::span<const TNamedColor> table)
{
    for (std::size_t i = 1; i < table.size(); ++i)
        if (!(std::string_view(table[i - 1].Name) < std::string_view(table[i].Name)))
            return false;
    return true;
}

// The readout looks a colour's name up by value, so it may know each value once only.
constexpr bool ReadoutValuesAreUnique()
{
    // Compares each pair once. Only the readout is held to this: the CSS table rightly has both
    // "aqua" and "cyan" at 0x00FFFF.
    for (std::size_t i = 0; i < ReadoutCount; ++i)
        for (std::size_t j = i + 1; j < ReadoutCount; ++j)
            if (ReadoutTable[i].RRGGBB == ReadoutTable[j].RRGGBB)
                return false;
    return true;
}

// The difference of 10 is the entries with a null Readout; adding or removing an entry means
// updating these numbers.
static_assert(ListSize == 148 && ReadoutCount == 138);
static_assert(StrictlyAlphabetical(CssTable), "keep the list in the order of the CSS names");
static_assert(StrictlyAlphabetical(ReadoutTable));
static_assert(ReadoutValuesAreUnique(), "two readout names share a value; join them into one");

} // namespace

// The spans refer to constants with static storage, so they stay valid for the whole run and
// callers need not copy them.
std::span<const TWebColor> WebColors() { return List; }
std::span<const TNamedColor> ReadoutColorNames() { return ReadoutTable; }
std::span<const TNamedColor> CssColorNames() { return CssTable; }

} // namespace tw
