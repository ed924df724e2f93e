#pragma once
// The screen as the magnifier reads it: the live desktop, or, while a still image is held, that image,
// with the sampling point standing in for the pointer. Image pixels are then the screen's pixels, so the
// magnifier, the readout and the chips work on a still image exactly as on the live screen.
#include "platform/Platform.h"

#include <optional>

namespace tw {

class TFrozenScreen : public TPlatform {
public:
    explicit TFrozenScreen(TPlatform& live) : FLive(live) {}

    // Holds `image` as the screen, the sampling point at `at` (clamped into it).
    void Freeze(const QImage& image, QPoint at);
    // Back to the live desktop.
    void Thaw();
    bool Frozen() const { return FImage.has_value(); }
    const QImage& Image() const { return *FImage; }
    // The sampling point in image pixels; moved only inside the image.
    QPoint Point() const { return FAt; }
    void SetPoint(QPoint at);

    QPoint CursorPos() override { return Frozen() ? FAt : FLive.CursorPos(); }
    QPoint PolledCursorPos() override { return Frozen() ? FAt : FLive.PolledCursorPos(); }
    void SetCursorPos(QPoint p) override;
    void ClipCursor(const QRect& screenRect) override;
    void ReleaseCursor() override;
    // From the image while frozen: what lies outside it is black.
    bool CaptureScreen(const QRect& rect, QImage& into) override;
    bool CanSampleLive() override { return Frozen() || FLive.CanSampleLive(); }
    QString NoLiveSamplingReason() override { return FLive.NoLiveSamplingReason(); }
    void TakeDesktopShot(std::function<void(const TDesktopShot&)> done) override
    {
        FLive.TakeDesktopShot(std::move(done));
    }
    void CancelDesktopShot() override { FLive.CancelDesktopShot(); }
    bool IsForegroundWindow(const QWidget& window) override { return FLive.IsForegroundWindow(window); }
    void RequestClipboardText(std::function<void(const TClipboardText&)> done) override
    {
        FLive.RequestClipboardText(std::move(done));
    }
    void SetClipboardText(const QString& text) override { FLive.SetClipboardText(text); }
    void SetClipboardColor(const QString& text, const QByteArray& own) override
    {
        FLive.SetClipboardColor(text, own);
    }
    void SetWindowCaption(QWidget& window, const QString& caption) override
    {
        FLive.SetWindowCaption(window, caption);
    }
    void SetTaskbarTitle(QWidget& window, const QString& title) override
    {
        FLive.SetTaskbarTitle(window, title);
    }
    void OpenUrl(const QUrl& url) override { FLive.OpenUrl(url); }
    QString ProgramFolder() override { return FLive.ProgramFolder(); }
    std::vector<QRect> ScreenRects() override;
    std::vector<TScreenScale> ScreenScales() override { return FLive.ScreenScales(); }

private:
    TPlatform& FLive;
    std::optional<QImage> FImage;
    QPoint FAt;
};

} // namespace tw
