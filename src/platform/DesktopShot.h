#pragma once
// What a request for a still image of the desktop brings back.
#include "toolkit/Color.h"

#include <QImage>
#include <QRect>
#include <QString>

namespace tw {

struct TDesktopShot {
    enum class TResult {
        Image,    // Image and Desktop hold the still image
        Color,    // the desktop's own one-shot picker chose Color (no image to pick from)
        Cancelled, // the user or the desktop cancelled; nothing to tell
        Failed,   // Message says what is missing
    };
    TResult Result = TResult::Failed;
    // Every screen at once, in the desktop's own pixels (which may be finer than the pointer's).
    QImage Image;
    // The screens' bounding rectangle in the pointer's coordinates, which the image covers.
    QRect Desktop;
    TColor Color = clBlack;
    // A failure for the user, or a note that goes with a lesser result.
    QString Message;
};

} // namespace tw
