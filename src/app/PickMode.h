#pragma once
// Picking from a still image of every screen: the image is shown full screen on each screen, and while the
// pointer moves over it the magnifier, the readout and the caption follow the pixel under the pointer, as
// live sampling does. Enter or a left click gives the current chip that colour, grabbed; Escape or a right
// click leaves chips and readout as they were. Where the desktop gives no image, its own one-shot picker
// stands in.
#include "app/PickWindow.h"
#include "platform/DesktopShot.h"
#include "toolkit/Color.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <memory>
#include <optional>
#include <vector>

namespace tw {

class TPlatform;
class TFrozenScreen;
class TPickOverlay;

class TPickMode {
public:
    TPickMode(TPickWindow& window, TPlatform& live, TFrozenScreen& screen);
    ~TPickMode();
    TPickMode(const TPickMode&) = delete;
    TPickMode& operator=(const TPickMode&) = delete;

    enum class TState { Idle, Waiting, Picking };
    TState State() const { return FState; }

    // Asks for the image; while one is being waited for or shown, cancels instead.
    void Start();
    void Cancel();
    // Gives the current chip the colour at the sampling point.
    void Pick();
    // The pointer is at `global` (desktop coordinates, device pixels): the sampling point goes to the pixel
    // under it.
    void MoveTo(QPointF global);
    // A position of Qt's (logical pixels) in desktop coordinates.
    QPointF DeviceOf(QPointF logical) const;
    // Moves the sampling point by whole image pixels.
    void Step(int dx, int dy);

    // What the overlays show.
    const QImage& Image() const;
    QRect Desktop() const { return FDesktop; }
    QPoint Point() const;
    const std::vector<std::unique_ptr<TPickOverlay>>& Overlays() const { return FOverlays; }
    TColorVision Simulation() const { return FWindow.PickSimulation(); }

private:
    void OnShot(const TDesktopShot& shot);
    void ShowOverlays();
    void CloseOverlays();
    // The overlay of the screen that holds `global`, or the first.
    TPickOverlay& OverlayUnder(QPoint global) const;
    // The magnifier and readout follow the sampling point.
    void Preview();
    // The magnifier reads what it shows after a pick: the live screen, or the image kept.
    void Recapture();
    // Shows a note of a lesser result once a run, so that a repeated pick does not repeat it.
    void Tell(const QString& text);

    TPickWindow& FWindow;
    TPlatform& FLive;
    TFrozenScreen& FScreen;
    TState FState = TState::Idle;
    QRect FDesktop;
    std::vector<std::unique_ptr<TPickOverlay>> FOverlays;

    // What a cancel puts back.
    struct TBefore {
        TPickWindow::TChipState Chip;
        std::optional<QImage> Image;
        QPoint Point;
    };
    TBefore FBefore;
    bool FNoteShown = false;
    // Lets a request's answer know whether this pick mode is still there.
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

} // namespace tw
