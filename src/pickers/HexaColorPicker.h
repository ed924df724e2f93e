#pragma once
// A hexagon of 127 colour cells round a grey centre, a row of greys under it and an intensity slider at
// the right. Cells are computed only when the size or the intensity changes; the first paint after a
// change walks the arrays into one off-screen image, so a picker not on screen draws nothing.
#include "pickers/HexaCells.h"
#include "toolkit/CustomControl.h"

#include <QImage>

namespace tw {

// Cell is -1 when no cell applies; the handler may fill Hint.
using THintEvent = std::function<void(QObject* Sender, int Cell, QString& Hint)>;

class THexaColorPicker : public TCustomControl {
    Q_OBJECT
public:
    explicit THexaColorPicker(QWidget* parent = nullptr);
    ~THexaColorPicker() override;

    QString HintFormat() const { return FHintFormat; }
    void SetHintFormat(const QString& value) { FHintFormat = value; }
    // Reading gives the value last written, also one that no cell has. Every write raises OnChange.
    TColor SelectedColor() const { return FSelectedColor; }
    void SetSelectedColor(TColor value);
    // 0..100: the centre cell's percentage of white.
    int Intensity() const;
    void SetIntensity(int value);
    int IntensityIncrement() const { return FIntensityIncrement; }
    void SetIntensityIncrement(int value) { FIntensityIncrement = value; }
    int SliderWidth() const { return FSliderWidth; }
    void SetSliderWidth(int value);
    // The background follows the parent's while this is set.
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    // What the last mouse move found: the colour of the cell under the pointer (clNone for none), and
    // whether it was over the hexagon or the grey row at all.
    TColor GetHoverColor() const { return FHoverColor; }
    bool IsOverCells() const { return FOverCells; }

    // One IntensityIncrement up or down, limited to 0..100; the write and its events run even at the end.
    void StepIntensity(bool Up);

    // Read-only views for the owner and the tests.
    int HexRadius() const { return FHexRadius; }
    int CellSize() const { return FCellSize; }
    TIntRect HexRect() const { return FHexRect; }
    TIntRect GreyRect() const { return FGreyRect; }
    TIntRect SliderRect() const { return FSliderRect; }
    const TCombArray& ColorCells() const { return FColorCells; }
    const TCombArray& GreyCells() const { return FGreyCells; }
    // 0: none; k > 0: colour cell k - 1; -(i + 1): grey cell i.
    int SelectedCell() const { return FSelectedCell; }
    // How many times the cells were computed; painting must leave this alone.
    int CellBuilds() const { return FCellBuilds; }

    TNotifyEvent OnChange;
    TNotifyEvent OnIntensityChange;
    THintEvent OnHint;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    bool WantsKey(std::uint16_t Key, TShiftState Shift) const override;
    void Resize() override;
    bool DoHintShow(THintInfo& Info) override;
    void showEvent(QShowEvent* e) override;

private:
    enum TDragArea { daNone, daHexagon, daGreyRow, daSlider };

    // What the off-screen picture shows, or is due to show at the next paint: the picture is redrawn only
    // when this changes (the intensity counts through the cell builds, as each change of it computes the
    // cells again).
    struct TImageKey {
        QSize ControlSize;
        TColor Background = 0;
        int SelectedCell = 0;
        int CellBuilds = -1;
        double Dpr = 1; // the picture is made in the device pixels of the control's screen
        bool operator==(const TImageKey&) const = default;
    };
    TImageKey CurrentImageKey() const;
    bool ImageIsCurrent() const
    {
        return (FPictureDue || !FImage.isNull()) && FImageKey == CurrentImageKey();
    }
    // The picture is to show the present state: drawn at the next paint. The arrow keys' cell follows at
    // once, as if it had been drawn.
    void RequestPicture();
    int PictureHeight() const;

    void CreateWnd();
    void SizeFromControl();
    void SetRadius(int Radius);
    void CalculateLayout();
    void BuildCombs();
    void DrawAll();
    void DrawCombShape(QPainter& Canvas, int X, int Y, int Size) const;
    void DrawSliderArrow(QPainter& Canvas, int Pos) const;
    TColor BackgroundColor() const;

    bool FindCellOfColor(TColor Color);
    void SelectCurrentCell();
    // Steps 2 to 6 of an intensity write, once FIntensity holds the new value.
    void IntensityChanged();
    void SelectByKeyOrder(int N);
    int CurrentKeyOrder() const;
    int ColorCellAt(int X, int Y) const;
    int GreyCellAt(int X, int Y) const;
    void HandleMouse(int X, int Y);
    bool SliderTakes(int X, int Y);
    bool GreyRowTakes(int X, int Y);
    bool HexagonTakes(int X, int Y);
    QRect ToQRect(const TIntRect& r) const;

    QString FHintFormat;
    TColor FSelectedColor = 0;
    int FIntensityIncrement = 1;
    int FSliderWidth = 12;
    bool FParentColor = true;
    bool FHandleAllocated = false;

    int FHexRadius = 90;
    int FCellSize = 16;
    int FRingCount = HexaRingCount;
    TRGBFractions FCentreRGB{1.0f, 1.0f, 1.0f};
    float FIntensity = 1.0f;
    TIntRect FHexRect;
    TIntRect FGreyRect;
    TIntRect FSliderRect;
    TCombArray FColorCells;
    TCombArray FGreyCells;
    QImage FImage;
    TImageKey FImageKey;
    bool FPictureDue = false;
    int FCellBuilds = 0;

    int FSelectedCell = 0;
    bool FColorFound = false;
    int FKeyCell = 0;
    TDragArea FDragArea = daNone;
    bool FLeftDown = false;
    int FMouseX = 0;
    int FMouseY = 0;
    TColor FHoverColor = 0;
    bool FOverCells = false;
};

} // namespace tw
