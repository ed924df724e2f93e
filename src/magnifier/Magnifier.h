#pragma once
// TMagnifier: copies the block of screen pixels round the mouse cursor, shows it enlarged by an integer
// factor (optionally smoothed, with a grid and a frame round the sampled pixels) and holds the colour
// under the cursor: one pixel, or the average of the 3 x 3 or 5 x 5 round it.
#include "magnifier/Resamplers.h"
#include "platform/Platform.h"
#include "toolkit/Color.h"
#include "toolkit/ColorMath.h"
#include "toolkit/Events.h"

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

class QPainter;

namespace tw {

class TMagnifier : public QWidget {
    Q_OBJECT
public:
    explicit TMagnifier(TPlatform& platform, QWidget* parent = nullptr);
    ~TMagnifier() override;

    // Every display setter recaptures at the current cursor position, also when given the value it holds.
    // Screen pixels are shown as squares this many device pixels a side, so that a cell is one screen
    // pixel at every scale of the desktop. 0 until one is set; 0 or less is ignored.
    int Magnification() const { return FMagnifyBy; }
    void SetMagnification(int Value);
    // Side of the sampled block: 1, 3 or 5; anything else is taken as 1.
    int PointSize() const { return FSampleSide; }
    void SetPointSize(int Value);
    bool HiLite() const { return FShowHiLite; }
    void SetHiLite(bool Value);
    TColor HiLiteColor() const { return FHiLitePen; }
    void SetHiLiteColor(TColor Value);
    bool Grid() const { return FShowGrid; }
    void SetGrid(bool Value);
    TColor GridColor() const { return FGridPen; }
    void SetGridColor(TColor Value);
    bool Smooth() const { return FSmoothView; }
    void SetSmooth(bool Value);
    // The view as seen with a colour-vision deficiency: the captured pixels are simulated before they
    // are enlarged; the grid, the frame and every sampled colour stay true, and the view names it.
    TColorVision Simulation() const { return FSimulation; }
    void SetSimulation(TColorVision Value);

    // The sampled colour. Writing it stores it and nothing else: no capture, no repaint.
    std::uint32_t CurColor() const { return FCurColor; }
    void SetCurColor(std::uint32_t Value) { FCurColor = Value; }
    bool WebSafe() const;
    std::uint32_t Red() const;
    std::uint32_t Green() const;
    std::uint32_t Blue() const;
    bool DarkColor() const;
    QString ColorName() const;

    // The control's own colour, shown only where no capture has drawn yet.
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

    // How an unforced capture learns where the pointer is. AskedAhead: it may take the answer to a pointer
    // query sent at the previous capture (see TPlatform::PolledCursorPos), as a caller at a steady rhythm
    // can. Fresh: it asks and waits. A forced capture always asks afresh.
    enum class TPointerRead { AskedAhead, Fresh };
    // What an unforced call does while the pointer stands still. Recapture: it reads the screen again and
    // takes the capture as a new sample only when the pixels differ from the last capture's, so that a
    // still pointer over a changing screen shows the change and over a still one repaints nothing.
    enum class TStill { Skip, Recapture };
    // Captures round the cursor if it moved since the last capture or Force is set; returns CurColor.
    TColor pickColor(bool Force, TPointerRead Read = TPointerRead::AskedAhead, TStill Still = TStill::Skip);
    // Paced: a capture that was not forced waits for ShowSample before it repaints, so that a caller
    // sampling faster than the screen refreshes paints once a frame. Off by default.
    void SetPacedPaint(bool Value) { FPaced = Value; }
    // Repaints when a capture has not been shown yet.
    void ShowSample();
    // Samples so far (captures tried or made after a move or when forced, and recaptures that found the
    // pixels changed): a changed count tells a caller that pickColor has something new to show.
    std::uint64_t Samples() const { return FSamples; }
    // Writes the view, as last drawn, as a Windows bitmap (24 bits a pixel). Throws std::runtime_error.
    void SaveToFile(const QString& FileName);

    // The view: the enlarged pixels with the grid and frame of the last paint; (W + M) x (H + M) device
    // pixels, W x H being the control's size in device pixels.
    const QImage& View() const
    {
        EnsureView();
        return FBitmap;
    }
    int CellsX() const { return FCellsX; }
    int CellsY() const { return FCellsY; }
    // The cursor's screen position at the last pickColor that captured (or tried to).
    int LastX() const { return FLastX; }
    int LastY() const { return FLastY; }

    TNotifyEvent OnPaint;
    TNotifyEvent OnResize;

protected:
    // Copies the block of FCellsX + 1 by FCellsY + 1 pixels centred in R (screen coordinates), samples it
    // and enlarges it into the view. Without room for a view (hidden, no area, less than a cell, no
    // magnification yet) it reads and samples only the point's block. True when the screen was read and
    // taken as the latest capture; with OnlyIfChanged, a capture whose block and pixels are the last
    // capture's is dropped.
    bool CaptureRect(const QRect& R, bool OnlyIfChanged = false);
    // FCurColor from the captured pixels; (OX, OY) is the screen position of work's top-left pixel.
    void SampleColor(const QImage& work, int OX, int OY);

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // A move to a screen of another scale changes how many screen pixels fit.
    bool event(QEvent* e) override;

private:
    // The Magnification setter's work, also run when the size changes, so the cell counts follow it.
    void ApplyMagnification(int Value);
    // The control's size in the device pixels of its screen.
    QSize DeviceSize() const;
    void DrawGridAndHiLite();
    void DrawSimulationName(QPainter& painter);
    // Enlarges the last capture into the view when that is still to do.
    void EnsureView() const;

    TPlatform& FPlatform;
    int FLastX = 0;
    int FLastY = 0;
    std::uint32_t FCurColor = 0;
    int FMagnifyBy = 0;
    int FSampleSide = 1;
    int FCellsX = 0;
    int FCellsY = 0;
    double FDpr = 1; // of the screen the cell counts were made for
    bool FMagnifySet = false;
    bool FPaced = false;
    bool FUnshown = false;
    std::uint64_t FSamples = 0;
    // The colour was sampled while the view had no room, so the view shows an older block.
    bool FViewStale = false;
    bool FShowHiLite = false;
    bool FShowGrid = false;
    bool FSmoothView = false;
    TColor FHiLitePen = clBlack;
    TColor FGridPen = clBlack;
    TColor FColor = clBtnFace;
    mutable QImage FBitmap;
    // Two, kept between captures so that a capture allocates nothing once sizes have settled: the last
    // capture, and the one the next capture goes to.
    QImage FWork[2];
    int FWorkIndex = 0;
    // The screen block the current work image holds, and whether it had a view; empty before a capture.
    QRect FWorkBlock;
    bool FWorkHadView = false;
    // The enlargement of the last capture, while the view does not show it yet.
    struct TEnlargement {
        QRect Source; // the view's block in the last capture
        QSize ViewSize;
        int Factor = 1;
        double Dpr = 1;
        bool Smooth = false;
    };
    mutable std::optional<TEnlargement> FEnlarge;
    mutable std::unique_ptr<TMitchellEnlarger> FSmoother;
    TColorVision FSimulation = TColorVision::Normal;
    // The view's block as simulated, when a simulation is on.
    mutable QImage FSimulated;
    // The simulation's name as drawn over the view.
    QImage FSimulationPlate;
};

// What the view says while a simulation is on; empty for normal vision.
QString ColorVisionName(TColorVision Vision);

} // namespace tw
