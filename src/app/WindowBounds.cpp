/*
 * Fits a window rectangle to the screens at hand. UsableWindowBounds settles the size first, since
 * both the caption test and the move depend on the final width and height, and only then decides
 * whether the position may stay. FirstStartBounds runs that result through a second, stricter
 * pass. Sums are done in 64 bits, so extreme saved values cannot overflow before they are clamped.
 */
#include "app/WindowBounds.h"

#include <algorithm>
#include <cstdint>

namespace tw {

namespace {

using i64 = std::int64_t;

// Callers raise `hi` to at least `lo`; with crossed limits the result would depend on which side
// `v` lies.
i64 Clamp(i64 v, i64 lo, i64 hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Squared distance from a point to a rectangle (0 inside it).
i64 Distance2(i64 x, i64 y, const QRect& r)
{
    const i64 dx = x < r.left() ? r.left() - x : (x > r.right() ? x - r.right() : 0);
    const i64 dy = y < r.top() ? r.top() - y : (y > r.bottom() ? y - r.bottom() : 0);
    return dx * dx + dy * dy;
}

bool CaptionHasGrip(i64 x, i64 y, i64 width, int captionHeight, const QRect& s)
{
    // QRect's bottom() and right() are the last row and column inside, hence the + 1 for an
    // exclusive edge.
    if (y < s.top() || y + captionHeight > i64(s.bottom()) + 1)
        return false;
    const i64 overlap = std::min<i64>(x + width, i64(s.right()) + 1) - std::max<i64>(x, s.left());
    // On a screen spanning 0 to 1919, a window 800 wide at x = -700 overlaps by 100 and passes; at
    // -701 it fails.
    return overlap >= std::min<i64>(width, kGripWidth);
}

} // namespace

QSize LargestWindowSize(const std::vector<QRect>& screens)
{
    QRect all;
    for (const QRect& s : screens)
        all |= s;
    if (all.isEmpty())
        return {kLargestWindowSide, kLargestWindowSide};
    return {std::min(all.width(), kLargestWindowSide), std::min(all.height(), kLargestWindowSide)};
}

TWindowBounds UsableWindowBounds(const TWindowBounds& saved, const std::vector<QRect>& screens, int minWidth,
                                 int minHeight, int captionHeight)
{
    const QSize largest = LargestWindowSize(screens);
    // The least size wins over a desktop too small for it: the window is still usable by dragging.
    const i64 w = Clamp(saved.Width, minWidth, std::max(minWidth, largest.width()));
    const i64 h = Clamp(saved.Height, minHeight, std::max(minHeight, largest.height()));
    i64 x = saved.X;
    i64 y = saved.Y;

    std::vector<QRect> usable;
    for (const QRect& s : screens)
        if (!s.isEmpty())
            usable.push_back(s);
    if (usable.empty()) {
        // A window 800 wide may start anywhere from -32768 to 31967.
        x = Clamp(x, -kLargestWindowSide - 1, std::max<i64>(-kLargestWindowSide - 1, kLargestWindowSide - w));
        y = Clamp(y, -kLargestWindowSide - 1, std::max<i64>(-kLargestWindowSide - 1, kLargestWindowSide - h));
        return {int(x), int(y), int(w), int(h)};
    }

    const bool visible = std::any_of(usable.begin(), usable.end(), [&](const QRect& s) {
        return CaptionHasGrip(x, y, w, captionHeight, s);
    });
    if (!visible) {
        const i64 cx = x + w / 2, cy = y + captionHeight / 2;
        const QRect& s = *std::min_element(usable.begin(), usable.end(), [&](const QRect& a, const QRect& b) {
            return Distance2(cx, cy, a) < Distance2(cx, cy, b);
        });
        // A window wider than the screen gets its left edge aligned with the screen's, so the
        // upper limit never falls below the lower.
        x = Clamp(x, s.left(), std::max<i64>(s.left(), i64(s.right()) + 1 - w));
        y = Clamp(y, s.top(), std::max<i64>(s.top(), i64(s.bottom()) + 1 - h));
    }
    return {int(x), int(y), int(w), int(h)};
}

TWindowBounds FirstStartBounds(const TWindowBounds& design, const std::vector<QRect>& screens, int minWidth,
                               int minHeight, int captionHeight)
{
    TWindowBounds b = UsableWindowBounds(design, screens, minWidth, minHeight, captionHeight);
    const auto on = std::find_if(screens.begin(), screens.end(), [&](const QRect& s) {
        return !s.isEmpty() && CaptionHasGrip(b.X, b.Y, b.Width, captionHeight, s);
    });
    if (on == screens.end())
        return b;
    const QRect& s = *on;
    // The height is cut before Y is clamped, because Y's limit depends on it: 900 on a 768-row
    // screen becomes 768, and Y the screen's top.
    b.Height = int(std::max<i64>(minHeight, std::min<i64>(b.Height, s.height())));
    b.X = int(Clamp(b.X, s.left(), std::max<i64>(s.left(), i64(s.right()) + 1 - b.Width)));
    b.Y = int(Clamp(b.Y, s.top(), std::max<i64>(s.top(), i64(s.bottom()) + 1 - b.Height)));
    return b;
}

} // namespace tw
