/*
 * Routes pointer calls and screen reads either to the wrapped live platform or to a held still
 * image, with FImage as the switch. Freeze stores the image before it places the point, because
 * SetPoint clamps against that image. While it is held, moving the pointer changes FAt alone, and
 * captures are copied out of the image.
 */
#include "platform/FrozenScreen.h"

#include <algorithm>

namespace tw {

void TFrozenScreen::Freeze(const QImage& image, QPoint at)
{
    FImage = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    SetPoint(at);
}

void TFrozenScreen::Thaw() { FImage.reset(); }

void TFrozenScreen::SetPoint(QPoint at)
{
    if (!FImage || FImage->isNull()) {
        FAt = at;
        return;
    }
    // FImage has at least one pixel here, so the bounds are in order: with a width of 1920, x =
    // 2000 becomes 1919.
    FAt = QPoint(std::clamp(at.x(), 0, FImage->width() - 1), std::clamp(at.y(), 0, FImage->height() - 1));
}

void TFrozenScreen::SetCursorPos(QPoint p)
{
    if (Frozen())
        SetPoint(p);
    else
        FLive.SetCursorPos(p);
}

void TFrozenScreen::ClipCursor(const QRect& screenRect)
{
    if (!Frozen())
        FLive.ClipCursor(screenRect);
}

void TFrozenScreen::ReleaseCursor()
{
    if (!Frozen())
        FLive.ReleaseCursor();
}

bool TFrozenScreen::CaptureScreen(const QRect& rect, QImage& into)
{
    if (!Frozen())
        return FLive.CaptureScreen(rect, into);
    if (into.size() != rect.size() || into.format() != QImage::Format_RGB32)
        into = QImage(rect.size(), QImage::Format_RGB32);
    // For a 5-wide rect starting at x = -2, three columns remain, written from column 2 on; the
    // first two stay black.
    const QRect visible = rect.intersected(FImage->rect());
    if (visible != rect)
        into.fill(Qt::black);
    // Row by row: a tick's block is small and this is every pointer move of a pick.
    for (int y = visible.top(); y <= visible.bottom(); ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(FImage->constScanLine(y)) + visible.left(), visible.width(),
                    reinterpret_cast<QRgb*>(into.scanLine(y - rect.top())) + (visible.left() - rect.left()));
    return true;
}

std::vector<QRect> TFrozenScreen::ScreenRects()
{
    if (Frozen())
        return {FImage->rect()};
    return FLive.ScreenRects();
}

} // namespace tw
