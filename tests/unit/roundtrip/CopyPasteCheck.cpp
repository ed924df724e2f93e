// Copy -> paste for every copy format: what Copy as puts on the clipboard (its text and the colour in the
// program's own type) pastes back as the very colour, and the texts that can hold a colour exactly read
// back from the text alone. Run with --exhaustive for all 2^24 colours (a Release build: scripts/test);
// without it, a stratified sample: every grey, every pure and mixed primary ramp, and a fixed stride.
#include "pickers/ColorText.h"

#include <QString>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

using namespace tw;

namespace {

struct TTally {
    std::atomic<long long> Colors{0};
    std::atomic<long long> Failures{0};
    std::atomic<long long> HslOff{0};     // hsl() in whole percent cannot hold every colour
    std::atomic<long long> DecimalAsHex{0}; // a six-digit decimal text alone reads as RRGGBB
};

void Check(TColor c, TTally& tally)
{
    ++tally.Colors;
    for (const TCopyFormatInfo& f : CopyFormats()) {
        const QString text = ColorToCopyText(c, f.Format);
        const TColorReading pasted = ReadClipboardColor(text, ColorClipboardData(c));
        bool ok = pasted.Color == c && !pasted.AlphaDropped && !pasted.Mapped;
        const auto alone = ColorFromText(text);
        if (f.Format == TCopyFormat::Hsl) {
            ok = ok && alone;
            tally.HslOff += alone != c;
        } else if (f.Format == TCopyFormat::Decimal && text.size() == 6) {
            ok = ok && alone == ColorFromText(QStringLiteral("#") + text);
            ++tally.DecimalAsHex;
        } else {
            ok = ok && alone == c;
        }
        if (!ok && ++tally.Failures <= 20)
            std::printf("%06X as %s: \"%s\" does not paste back\n", unsigned(c), f.Key, qPrintable(text));
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool exhaustive = argc > 1 && std::strcmp(argv[1], "--exhaustive") == 0;
    std::vector<TColor> colors;
    if (!exhaustive) {
        for (std::uint32_t v = 0; v < 256; ++v)
            for (TColor c : {RGB(v, v, v), RGB(v, 0, 0), RGB(0, v, 0), RGB(0, 0, v), RGB(v, 255 - v, 0),
                             RGB(0, v, 255 - v), RGB(255 - v, 0, v), RGB(v, v, 0), RGB(0, v, v)})
                colors.push_back(c);
        for (std::uint32_t c = 0; c <= 0xFFFFFF; c += 4099) // a prime stride reaches every byte value
            colors.push_back(c);
        colors.push_back(RGB(0x00, 0xB8, 0xC1)); // lost by the two-decimal hue of old
        colors.push_back(2);                     // a six-digit decimal, 131072
    }
    TTally tally;
    const unsigned workers = exhaustive ? std::max(1u, std::thread::hardware_concurrency()) : 1;
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            if (exhaustive)
                for (std::uint32_t c = w; c <= 0xFFFFFF; c += workers)
                    Check(c, tally);
            else
                for (TColor c : colors)
                    Check(c, tally);
        });
    for (std::thread& t : threads)
        t.join();
    std::printf("%lld colours, %zu formats: %lld failed; hsl() text alone off for %lld, six-digit decimal "
                "text read as hex for %lld (both paste back through the own type)\n",
                tally.Colors.load(), CopyFormats().size(), tally.Failures.load(), tally.HslOff.load(),
                tally.DecimalAsHex.load());
    const bool ok = tally.Failures == 0 && tally.Colors > 0;
    std::printf("%d passed, %d failed\n", ok ? 1 : 0, ok ? 0 : 1);
    return ok ? 0 : 1;
}
