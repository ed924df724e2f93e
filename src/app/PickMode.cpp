#include "app/PickMode.h"

#include "app/PickOverlay.h"
#include "platform/DesktopImageMap.h"
#include "platform/FrozenScreen.h"
#include "platform/Platform.h"

#include <QApplication>

namespace tw {

TPickMode::TPickMode(TPickWindow& window, TPlatform& live, TFrozenScreen& screen)
    : FWindow(window), FLive(live), FScreen(screen)
{
}

TPickMode::~TPickMode()
{
    if (FState == TState::Waiting)
        FLive.CancelDesktopShot();
    CloseOverlays();
}

const QImage& TPickMode::Image() const { return FScreen.Image(); }
QPoint TPickMode::Point() const { return FScreen.Point(); }

void TPickMode::Start()
{
    if (FState != TState::Idle) {
        Cancel();
        return;
    }
    FState = TState::Waiting;
    FBefore = {};
    FBefore.Chip = FWindow.CurrentChipState();
    if (FScreen.Frozen()) {
        FBefore.Image = FScreen.Image();
        FBefore.Point = FScreen.Point();
    }
    std::weak_ptr<int> alive = FAlive;
    FLive.TakeDesktopShot([this, alive](const TDesktopShot& shot) {
        if (!alive.expired())
            OnShot(shot);
    });
}

void TPickMode::OnShot(const TDesktopShot& shot)
{
    if (FState != TState::Waiting)
        return;
    switch (shot.Result) {
    case TDesktopShot::TResult::Image:
        if (!shot.Image.isNull() && !shot.Desktop.isEmpty()) {
            FDesktop = shot.Desktop;
            FScreen.Freeze(shot.Image, DesktopToImage(FLive.CursorPos(), FDesktop, shot.Image.size()));
            FState = TState::Picking;
            ShowOverlays();
            Preview();
            return;
        }
        FState = TState::Idle;
        Tell(QStringLiteral("The desktop's image of the screen was empty."));
        return;
    case TDesktopShot::TResult::Color:
        FState = TState::Idle;
        FWindow.TakePickedColor(shot.Color);
        if (!shot.Message.isEmpty())
            Tell(shot.Message);
        return;
    case TDesktopShot::TResult::Cancelled: FState = TState::Idle; return;
    case TDesktopShot::TResult::Failed:
        FState = TState::Idle;
        FWindow.TellUser(shot.Message);
        return;
    }
}

void TPickMode::ShowOverlays()
{
    std::vector<QRect> screens = FLive.ScreenRects();
    if (screens.empty())
        screens.push_back(FDesktop);
    for (const QRect& s : screens)
        FOverlays.push_back(std::make_unique<TPickOverlay>(*this, s, FLive.LogicalRect(s)));
    // Under a Wayland session the image asks for full screen: a tiling compositor would otherwise tile it.
    // It stays a managed window, because an unmanaged one under Xwayland misses the pointer's first moves.
    const bool askFullScreen = !FLive.CanSampleLive();
    for (auto& overlay : FOverlays)
        askFullScreen ? overlay->showFullScreen() : overlay->show();
    // The main window stays above the image, so that its magnifier and readout can be read. Over a
    // full-screen window a compositor keeps only that window's own dialogs: the main window becomes one of
    // the overlay on its screen while the pick lasts.
    QWidget& window = FWindow.PickWindow();
    window.raise();
    if (askFullScreen)
        FLive.SetTransientFor(window, &OverlayUnder(window.frameGeometry().center()));
    TPickOverlay& first = *FOverlays.front();
    first.activateWindow();
    first.setFocus();
    // Every key and every pointer event of the desktop comes here until the pick ends, wherever the
    // pointer is (over another screen's overlay or over the main window).
    first.grabKeyboard();
    first.grabMouse();
}

TPickOverlay& TPickMode::OverlayUnder(QPoint global) const
{
    for (const auto& overlay : FOverlays)
        if (overlay->geometry().contains(global))
            return *overlay;
    return *FOverlays.front();
}

void TPickMode::CloseOverlays()
{
    if (!FOverlays.empty() && !FLive.CanSampleLive())
        FLive.SetTransientFor(FWindow.PickWindow(), nullptr);
    for (auto& overlay : FOverlays) {
        overlay->releaseKeyboard();
        overlay->releaseMouse();
        overlay->hide();
        // A pick ends inside an overlay's own key or mouse handler: it goes once that has returned.
        overlay.release()->deleteLater();
    }
    FOverlays.clear();
}

QPointF TPickMode::DeviceOf(QPointF logical) const
{
    // Qt divided a whole device position by the screen's scale; multiplied back it may fall a hair short
    // of that pixel.
    constexpr double slack = 1e-6;
    return FLive.ToDevice(logical) + QPointF(slack, slack);
}

void TPickMode::MoveTo(QPointF global)
{
    if (FState != TState::Picking)
        return;
    const QPoint at = DesktopToImage(global, FDesktop, Image().size());
    if (at == FScreen.Point())
        return;
    FScreen.SetPoint(at);
    Preview();
}

void TPickMode::Step(int dx, int dy)
{
    if (FState != TState::Picking)
        return;
    FScreen.SetPoint(FScreen.Point() + QPoint(dx, dy));
    Preview();
}

void TPickMode::Preview()
{
    // Forced, so that a grabbed chip shows what a pick would give it too; a cancel puts it back. A pointer
    // faster than the screen shows once a frame, as live sampling does.
    FWindow.SampleForPick(false);
    FWindow.ShowPickSample();
    for (auto& overlay : FOverlays)
        overlay->FollowPoint();
}

void TPickMode::Pick()
{
    if (FState != TState::Picking)
        return;
    FWindow.SampleForPick(false);
    const TColor color = FWindow.SampledColor();
    CloseOverlays();
    FState = TState::Idle;
    // Where the screen cannot be read live, the image stays what the magnifier shows.
    if (FLive.CanSampleLive())
        FScreen.Thaw();
    Recapture();
    FWindow.TakePickedColor(color);
    FWindow.PickWindow().activateWindow();
}

void TPickMode::Cancel()
{
    if (FState == TState::Waiting) {
        FLive.CancelDesktopShot();
        FState = TState::Idle;
        return;
    }
    if (FState != TState::Picking)
        return;
    CloseOverlays();
    FState = TState::Idle;
    if (FBefore.Image)
        FScreen.Freeze(*FBefore.Image, FBefore.Point);
    else
        FScreen.Thaw();
    Recapture();
    FWindow.RestoreChipState(FBefore.Chip);
    FWindow.PickWindow().activateWindow();
}

void TPickMode::Recapture()
{
    // The magnifier last read the image at the sampling point; the live pointer may stand at those very
    // coordinates, which it would take for "not moved" and keep the image's colour and view.
    FWindow.SampleForPick(true);
}

void TPickMode::Tell(const QString& text)
{
    if (FNoteShown || text.isEmpty())
        return;
    FNoteShown = FWindow.TellUser(text);
}

} // namespace tw
