/*
 * Looks a colour value up among the readout's names. The list is converted and sorted into an
 * index on first use, and later look-ups only search it.
 */
#include "magnifier/ColorNames.h"

#include <algorithm>
#include <vector>

namespace tw {

namespace {

// Swaps the red and blue bytes and leaves green in place: 0xFF8000 becomes 0x0080FF.
constexpr std::uint32_t ToTColor(std::uint32_t rrggbb)
{
    return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}

struct TIndexEntry {
    std::uint32_t Value;
    const char* Name;
};

// The names sorted by TColor once, for a binary search on every readout.
const std::vector<TIndexEntry>& Index()
{
    static const std::vector<TIndexEntry> index = [] {
        std::vector<TIndexEntry> v;
        for (const TNamedColor& e : NamedColors())
            v.push_back({ToTColor(e.RRGGBB), e.Name});
        std::sort(v.begin(), v.end(),
                  [](const TIndexEntry& a, const TIndexEntry& b) { return a.Value < b.Value; });
        return v;
    }();
    return index;
}

} // namespace

std::span<const TNamedColor> NamedColors() { return ReadoutColorNames(); }

QString ColorNameOf(std::uint32_t C)
{
    const auto& index = Index();
    // The search relies on the index being sorted by the same Value. It yields the first entry not
    // below C, which may be a different colour, hence the equality test.
    const auto it = std::lower_bound(index.begin(), index.end(), C,
                                     [](const TIndexEntry& e, std::uint32_t v) { return e.Value < v; });
    if (it == index.end() || it->Value != C)
        return QString();
    return QString::fromLatin1(it->Name);
}

} // namespace tw
