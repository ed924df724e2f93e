#pragma once
// Window bounds that can always be seen and used, whatever a settings file says.
#include <QRect>
#include <vector>

namespace tw {

struct TWindowBounds {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TWindowBounds&, const TWindowBounds&) = default;
};

// X11 keeps window coordinates and sizes in 16 bits; beyond them a position wraps round.
inline constexpr int kLargestWindowSide = 32767;
// How much of the caption must lie on one screen for the window to be dragged back.
inline constexpr int kGripWidth = 100;

// `saved` fitted to the desktop made of `screens` (their geometries, in any order, possibly with gaps).
// The size is held between the least size and what the screens together span; a window whose caption
// row keeps a grip of kGripWidth pixels (the whole caption of a narrower window) on some screen stays
// exactly where it is, partly off-screen or not. Any other window is moved onto the screen nearest to
// its caption, as far inside it as it fits. With no screens known, only the X11 coordinate range holds.
TWindowBounds UsableWindowBounds(const TWindowBounds& saved, const std::vector<QRect>& screens, int minWidth,
                                 int minHeight, int captionHeight);

// A first start's bounds: the usable bounds, then moved (up and left first) so that the whole window lies on
// the screen its caption is on, as far as it fits. A scaled screen may be smaller than the design
// bounds expect, and nothing the user chose is moved.
TWindowBounds FirstStartBounds(const TWindowBounds& design, const std::vector<QRect>& screens, int minWidth,
                               int minHeight, int captionHeight);

// The largest size a window may take on `screens`: what their bounding rectangle spans.
QSize LargestWindowSize(const std::vector<QRect>& screens);

} // namespace tw
