/*
 * Paints the hexagon, grey row and slider from cell arrays, and turns mouse, key and wheel input
 * into a selected colour or an intensity. Input that picks a cell or moves the slider leads to
 * SetSelectedColor, which looks the colour up in the cells, asks for a new picture if the outlined
 * cell or the cells changed, and raises OnChange. FSelectedCell ties the parts together: hit tests
 * and the colour lookup set it, the picture key includes it, and RequestPicture derives the arrow
 * keys' FKeyCell from it. The layout has to be calculated before the cells are built, and the
 * cells before a picture is requested, since each step reads the results of the one before.
 */
#include "pickers/HexaColorPicker.h"

#include "pickers/HTMLColors.h"
#include "pickers/PickerPointer.h"
#include "toolkit/Numbers.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw {

namespace {

using Extended = long double;

// Vertex k of a cell, as fractions of the cell size: vertex 0 straight below the centre, 3 straight above.
struct TDirection {
    // Horizontal part; Second is the vertical part and grows downwards like the screen's Y.
    Extended First;
    Extended Second;
};

std::array<TDirection, 6> MakeDirections()
{
    std::array<TDirection, 6> d;
    for (int i = 0; i < 6; ++i) {
        // Each step turns by 60 degrees from straight down. Vertex 1 lies at 30 degrees, (0.433,
        // 0.25), so a cell of size 16 has it 7 pixels right of and 4 below its centre after
        // rounding.
        const Extended a = (90 - 60 * i) * std::numbers::pi_v<Extended> / 180;
        d[i] = {Extended(0.5) * std::cos(a), Extended(0.5) * std::sin(a)};
    }
    return d;
}

const std::array<TDirection, 6> Directions = MakeDirections();

// Rounds to the nearest integer; under the default rounding mode a half goes to the even
// neighbour, so 2.5 gives 2 and 127.5 gives 128.
int RoundX(Extended v) { return static_cast<int>(std::nearbyint(v)); }

} // namespace

THexaColorPicker::THexaColorPicker(QWidget* parent) : TCustomControl(parent)
{
    // Hover colour and hints follow the pointer with no button held.
    setMouseTracking(true);
    // Tab reaches the control; of the clicks only the left button focuses it (MouseDown).
    setFocusPolicy(Qt::TabFocus);
    // The radius has to stand before SetSliderWidth, which lays out and builds the cells from it.
    FHexRadius = 90;
    SetSliderWidth(12);
    resize(204, 206);
    setMinimumSize(HexaMinWidth, HexaMinHeight);
    FHintFormat = QStringLiteral("RGB(%r, %g, %b)\rHex: %h");
    CalculateLayout();
    OnMouseWheelUp = [this](QObject*, TShiftState, QPoint, bool& Handled) {
        StepIntensity(true);
        Handled = true;
    };
    OnMouseWheelDown = [this](QObject*, TShiftState, QPoint, bool& Handled) {
        StepIntensity(false);
        Handled = true;
    };
}

THexaColorPicker::~THexaColorPicker() = default;

void THexaColorPicker::showEvent(QShowEvent* e)
{
    if (!FHandleAllocated)
        CreateWnd();
    TCustomControl::showEvent(e);
}

// The first show: a fresh control has the large black cell selected and the hexagon fitted to its size.
void THexaColorPicker::CreateWnd()
{
    // Set first, so that later shows skip this and keep the user's colour. Selecting black here
    // replaces a colour written before the first show and raises OnChange.
    FHandleAllocated = true;
    SetSelectedColor(clBlack);
    SizeFromControl();
}

void THexaColorPicker::Resize()
{
    SizeFromControl();
    TCustomControl::Resize();
}

void THexaColorPicker::SizeFromControl()
{
    // Below the minimum size there is no radius to set, and the previous layout and cells stay in
    // use.
    if (const auto r = HexaRadiusForSize(width(), height(), FSliderWidth))
        SetRadius(*r);
}

void THexaColorPicker::SetRadius(int Radius)
{
    FHexRadius = Radius;
    CalculateLayout();
    BuildCombs();
    RequestPicture();
    Invalidate();
}

void THexaColorPicker::SetSliderWidth(int value)
{
    // Every write fits the control round the slider again, also one of the same width.
    FSliderWidth = value;
    // The new rectangles are needed at once, as the control's size is taken from them: two pixels
    // beyond the slider at the right and beyond the grey row at the bottom.
    CalculateLayout();
    resize(FSliderRect.Right + 2, FGreyRect.Bottom + 2);
    BuildCombs();
    RequestPicture();
    Invalidate();
}

void THexaColorPicker::SetParentColor(bool value)
{
    if (value == FParentColor)
        return;
    FParentColor = value;
    Invalidate();
}

TColor THexaColorPicker::BackgroundColor() const
{
    if (FParentColor && parentWidget())
        return FromQColor(parentWidget()->palette().color(QPalette::Window));
    return Color();
}

void THexaColorPicker::CalculateLayout()
{
    const THexaLayout l = CalculateHexaLayout(FHexRadius, FSliderWidth);
    FCellSize = l.CellSize;
    FHexRect = l.HexRect;
    FGreyRect = l.GreyRect;
    FSliderRect = l.SliderRect;
}

THexaColorPicker::TImageKey THexaColorPicker::CurrentImageKey() const
{
    // The values follow the field order of TImageKey. A new value that affects the picture has to
    // be added here as well, or ImageIsCurrent would keep an outdated picture.
    return {size(), BackgroundColor(), FSelectedCell, FCellBuilds, devicePixelRatio()};
}

void THexaColorPicker::BuildCombs()
{
    // The colour cells depend on radius and centre grey, the grey cells on the cell size alone.
    // Key numbers are assigned once both arrays exist, and the raised build count makes the key of
    // an earlier picture differ.
    FColorCells = BuildColorCells(FHexRadius, FCentreRGB);
    FGreyCells = BuildGreyCells(FCellSize);
    AssignKeyOrder(FColorCells, FGreyCells);
    ++FCellBuilds;
}

QRect THexaColorPicker::ToQRect(const TIntRect& r) const
{
    // QRect built from two points includes the second one, while TIntRect excludes Right and
    // Bottom. A rectangle from 0 to 10 thus becomes 0 to 9 and keeps its width of 10.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

void THexaColorPicker::Paint()
{
    QPainter& canvas = Canvas();
    // The picture may be lower than the control, so the background is filled over the whole area
    // first. Missing cells are then rebuilt before the key is compared, because building changes
    // the key. That comparison also catches changes that reach no setter here, such as another
    // parent palette or device-pixel ratio.
    canvas.fillRect(rect(), ToQColor(BackgroundColor()));
    if (FColorCells.empty())
        BuildCombs();
    // Changes only ask for the picture; it is drawn here, once for all of them and only when on screen.
    if (!ImageIsCurrent())
        RequestPicture();
    if (FPictureDue)
        DrawAll();
    if (!FImage.isNull())
        canvas.drawImage(0, 0, FImage);
}

void THexaColorPicker::DrawCombShape(QPainter& Canvas, int X, int Y, int Size) const
{
    QPolygon shape(6);
    for (int k = 0; k < 6; ++k)
        shape.setPoint(k, RoundX(Size * Directions[k].First + X), RoundX(Size * Directions[k].Second + Y));
    Canvas.drawPolygon(shape);
}

void THexaColorPicker::DrawSliderArrow(QPainter& Canvas, int Pos) const
{
    Canvas.setBrush(ToQColor(clWindow));
    Canvas.setPen(QPen(ToQColor(clBtnShadow), 1));
    // Keeps the arrow inside the control: t stays within 6 and height() - 7. Pos 0 gives t = 6 and
    // a tip at y = 11; in a control 206 high, Pos 190 gives t = 195 and a tip at y = 200.
    const int t = std::min(std::max(Pos + 5, 6), height() - 7);
    const int y0 = t + 5;
    const int x0 = width() - 8;
    const QPoint arrow[] = {{x0, y0},         {x0 + 4, y0 - 4}, {x0 + 6, y0 - 4}, {x0 + 7, y0 - 3},
                            {x0 + 7, y0 + 3}, {x0 + 6, y0 + 4}, {x0 + 4, y0 + 4}};
    Canvas.drawPolygon(arrow, 7);
}

int THexaColorPicker::PictureHeight() const
{
    return (FHexRect.Bottom - FHexRect.Top) + (FGreyRect.Bottom - FGreyRect.Top);
}

void THexaColorPicker::RequestPicture()
{
    if (width() <= 0 || PictureHeight() <= 0)
        return;
    // The key is stored when the picture is asked for, not when it is drawn. Several requests
    // before the next paint therefore cost one drawing, and ImageIsCurrent already counts the
    // pending picture as current.
    FImageKey = CurrentImageKey();
    FPictureDue = true;
    // The arrow keys walk on from the cell the picture outlines: a grey cell stands as -index, and a
    // colour in no cell leaves the last outlined one.
    const int greys = int(FGreyCells.size());
    if (FSelectedCell > 0 && FSelectedCell <= int(FColorCells.size()))
        FKeyCell = FSelectedCell - 1;
    else if (FSelectedCell < 0 && -FSelectedCell <= greys)
        FKeyCell = FSelectedCell + 1;
}

void THexaColorPicker::DrawAll()
{
    const int h = PictureHeight();
    if (width() <= 0 || h <= 0)
        return;
    FPictureDue = false;
    // Drawn at the screen's device-pixel ratio, so that the cells' edges are as fine as the screen's.
    const double dpr = FImageKey.Dpr;
    const QSize device(int(std::lround(width() * dpr)), int(std::lround(h * dpr)));
    if (FImage.size() != device)
        FImage = QImage(device, QImage::Format_RGB32);
    // A new QImage starts with a ratio of 1. Setting it before the painter is opened lets the
    // drawing below use the control's own coordinates.
    FImage.setDevicePixelRatio(dpr);
    FImage.fill(ToQColor(FImageKey.Background));
    QPainter p(&FImage);

    // Colour cells are placed relative to the hexagon's centre, so it is added here; ColorCellAt
    // subtracts the same offset. The two have to change together.
    const int cx = FHexRadius + FHexRect.Left;
    const int cy = FHexRadius + FHexRect.Top;
    auto fillCell = [&](TColor color, int x, int y, int size) {
        p.setPen(QPen(ToQColor(color), 1));
        p.setBrush(ToQColor(color));
        DrawCombShape(p, x, y, size);
    };
    // XOR, so the outline shows on every cell colour.
    auto outline = [&](int x, int y, int size) {
        p.save();
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        DrawCombShape(p, x, y, size);
        p.restore();
    };

    for (const TCombCell& c : FColorCells)
        fillCell(c.Color, cx + c.X, cy + c.Y, FCellSize);
    // Outlined after all cells are filled: the two-pixel pen reaches over the cell's edge, and
    // neighbours drawn later would cover part of it.
    if (FSelectedCell > 0 && FSelectedCell <= int(FColorCells.size())) {
        const TCombCell& c = FColorCells[FSelectedCell - 1];
        outline(cx + c.X, cy + c.Y, FCellSize);
    }

    const int gx = FGreyRect.Left;
    const int gy = FGreyRect.Top;
    const int last = int(FGreyCells.size()) - 1;
    // The first and last grey cells, white and black, are drawn at twice the size of the small
    // ones.
    auto greySize = [&](int i) { return (i == 0 || i == last) ? 2 * FCellSize : FCellSize; };
    for (int i = 0; i <= last; ++i)
        fillCell(FGreyCells[i].Color, gx + FGreyCells[i].X, gy + FGreyCells[i].Y, greySize(i));
    if (FSelectedCell < 0 && -FSelectedCell - 1 <= last) {
        const int i = -FSelectedCell - 1;
        outline(gx + FGreyCells[i].X, gy + FGreyCells[i].Y, greySize(i));
        // The large white or black cell stands for the centre when the centre has its colour.
        if (!FColorCells.empty() &&
            ((i == 0 && FColorCells[0].Color == clWhite) || (i == last && FColorCells[0].Color == clBlack)))
            outline(cx + FColorCells[0].X, cy + FColorCells[0].Y, FCellSize);
    }

    // n is the offset of the last row, so the top row gets 255 and the bottom row 0. With n = 102
    // the step is 2.5, and row 51 gets 127.5, rounded to 128. A slider one row high or less is
    // skipped, which also avoids dividing by zero.
    const int n = FSliderRect.Bottom - FSliderRect.Top - 1;
    if (n > 0) {
        const float step = 255.0f / n;
        for (int y = 0; y <= n; ++y) {
            const auto level = static_cast<std::uint8_t>(RoundX(Extended(n - y) * step));
            p.setPen(QColor(level, level, level));
            p.drawLine(FSliderRect.Left, FSliderRect.Top + y, FSliderRect.Left + FSliderWidth - 1,
                       FSliderRect.Top + y);
        }
    }
    // The reverse of the formula in SliderTakes, with n + 1 as the slider's height: at a height of
    // 100, an intensity of 0.75 puts the arrow at 25.
    DrawSliderArrow(p, RoundX((1 - Extended(FIntensity)) * (n + 1)));
}

// ---- selection and intensity ----

void THexaColorPicker::SetSelectedColor(TColor value)
{
    FSelectedColor = value;
    // Must precede the comparison below, as the cell it finds is part of the picture's key. The
    // first colour in no cell after a selected one still causes a redraw, which removes the
    // outline.
    FindCellOfColor(value);
    // Most colours under a moving pointer are in no cell: the picture stays as it is, and redrawing the
    // whole comb for each of them was most of a tick's cost.
    const bool same = ImageIsCurrent();
    if (!same)
        RequestPicture();
    if (OnChange)
        OnChange(this);
    if (!same)
        Invalidate();
}

bool THexaColorPicker::FindCellOfColor(TColor Color)
{
    // System colours have plain values here, so the colour needs no resolving.
    if (FColorCells.empty())
        BuildCombs();
    FSelectedCell = 0;
    FColorFound = false;
    // Greys are searched first, so a colour found in both arrays selects the grey cell. With a
    // white centre, white gives -1 (the large white cell) and not 1; DrawAll then outlines the
    // centre too.
    for (std::size_t i = 0; i < FGreyCells.size(); ++i)
        if (FGreyCells[i].Color == Color) {
            FColorFound = true;
            FSelectedCell = -int(i + 1);
            return true;
        }
    for (std::size_t j = 0; j < FColorCells.size(); ++j)
        if (FColorCells[j].Color == Color) {
            FColorFound = true;
            FSelectedCell = int(j + 1);
            return true;
        }
    return false;
}

void THexaColorPicker::SelectCurrentCell()
{
    // Passes the cell on by its colour, so after an intensity change the same cell number yields
    // its newly mixed colour. With no cell selected, clNone is written.
    TColor c = clNone;
    if (FSelectedCell < 0 && -FSelectedCell - 1 < int(FGreyCells.size()))
        c = FGreyCells[-FSelectedCell - 1].Color;
    else if (FSelectedCell > 0 && FSelectedCell - 1 < int(FColorCells.size()))
        c = FColorCells[FSelectedCell - 1].Color;
    SetSelectedColor(c);
}

// Rounding restores the percentage that was written: 29 is stored as a float slightly under 0.29,
// which truncation would report as 28.
int THexaColorPicker::Intensity() const { return RoundX(Extended(FIntensity) * 100); }

void THexaColorPicker::SetIntensity(int value)
{
    FIntensity = std::clamp(static_cast<float>(Extended(value) / 100), 0.0f, 1.0f);
    IntensityChanged();
}

void THexaColorPicker::IntensityChanged()
{
    // The centre grey has to be set before BuildCombs mixes the cells from it. SelectCurrentCell
    // then raises OnChange, so that event comes before OnIntensityChange.
    FCentreRGB = {FIntensity, FIntensity, FIntensity};
    update(QRect(QPoint(FSliderRect.Left + 10, FSliderRect.Top - 3),
                 QPoint(FSliderRect.Right - 1, FSliderRect.Bottom + 2)));
    FColorCells.clear();
    update(ToQRect(FHexRect));
    BuildCombs();
    SelectCurrentCell();
    if (OnIntensityChange)
        OnIntensityChange(this);
}

void THexaColorPicker::StepIntensity(bool Up)
{
    // Steps from the rounded percentage, so a dragged intensity of 0.507 counts as 51 and a step
    // of 1 up gives 52.
    const int v = Up ? std::min(Intensity() + FIntensityIncrement, 100)
                     : std::max(Intensity() - FIntensityIncrement, 0);
    SetIntensity(v);
}

// ---- keys ----

int THexaColorPicker::CurrentKeyOrder() const
{
    // Reads FKeyCell as RequestPicture stores it: negative for grey cell -FKeyCell, otherwise a
    // colour cell index. An index outside its array gives 0.
    if (FKeyCell < 0)
        return -FKeyCell < int(FGreyCells.size()) ? FGreyCells[-FKeyCell].KeyOrder : 0;
    return FKeyCell < int(FColorCells.size()) ? FColorCells[FKeyCell].KeyOrder : 0;
}

void THexaColorPicker::SelectByKeyOrder(int N)
{
    // Positive numbers belong to colour cells, the others to the small greys at indexes 1 to 15;
    // the large white and black cells are left out. A number without a cell changes nothing.
    if (N > 0) {
        for (const TCombCell& c : FColorCells)
            if (c.KeyOrder == N) {
                SetSelectedColor(c.Color);
                return;
            }
        return;
    }
    for (int i = 1; i <= 15 && i < int(FGreyCells.size()); ++i)
        if (FGreyCells[i].KeyOrder == N) {
            SetSelectedColor(FGreyCells[i].Color);
            return;
        }
}

bool THexaColorPicker::WantsKey(std::uint16_t Key, TShiftState Shift) const
{
    // The four arrow codes are consecutive (Left, Up, Right, Down), so one range test covers them.
    if (Key >= VK_LEFT && Key <= VK_DOWN)
        return true;
    return TCustomControl::WantsKey(Key, Shift);
}

void THexaColorPicker::KeyDown(std::uint16_t& Key, TShiftState Shift)
{
    if (FColorCells.empty())
        BuildCombs();
    const bool ctrl = (Shift & ssCtrl) != 0;
    switch (Key) {
    case VK_LEFT:
        if (ctrl)
            SetSelectedColor(clWhite);
        else
            SelectByKeyOrder(PrevKeyOrder(CurrentKeyOrder()));
        break;
    case VK_RIGHT:
        if (ctrl)
            SetSelectedColor(clBlack);
        else
            SelectByKeyOrder(NextKeyOrder(CurrentKeyOrder()));
        break;
    case VK_UP:
        if (ctrl)
            SetIntensity(100);
        else
            StepIntensity(true);
        break;
    case VK_DOWN:
        if (ctrl)
            SetIntensity(0);
        else
            StepIntensity(false);
        break;
    default: break;
    }
    // OnKeyDown comes after the control acted, so a handler reads the new colour.
    TCustomControl::KeyDown(Key, Shift);
}

// ---- mouse ----

int THexaColorPicker::ColorCellAt(int X, int Y) const
{
    // The tw:: prefix is needed, as this method's own name hides the free function inside the
    // class.
    return tw::ColorCellAt(FColorCells, FCellSize, X - FHexRadius - FHexRect.Left,
                           Y - FHexRadius - FHexRect.Top);
}

int THexaColorPicker::GreyCellAt(int X, int Y) const
{
    return tw::GreyCellAt(FGreyCells, FCellSize, X - FGreyRect.Left, Y - FGreyRect.Top);
}

void THexaColorPicker::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // OnMouseDown first: the owner sees the state before this press changed it.
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != TMouseButton::mbLeft)
        return;
    FLeftDown = true;
    setFocus(Qt::MouseFocusReason);
    if (rect().contains(X, Y))
        HandleMouse(X, Y);
}

void THexaColorPicker::MouseMove(TShiftState Shift, int X, int Y)
{
    // OnMouseMove first, so a handler still sees the previous hover colour.
    TCustomControl::MouseMove(Shift, X, Y);
    FMouseX = X;
    FMouseY = Y;
    // Both are reset first, so leaving the cells clears them. Between two cells the colour stays
    // clNone while FOverCells is still set, because that flag only asks for the rectangle.
    FHoverColor = clNone;
    FOverCells = false;
    if (FGreyRect.Contains(X, Y)) {
        const int i = GreyCellAt(X, Y);
        if (i >= 0)
            FHoverColor = FGreyCells[i].Color;
        FOverCells = true;
    } else if (FHexRect.Contains(X, Y)) {
        const int j = ColorCellAt(X, Y);
        if (j >= 0)
            FHoverColor = FColorCells[j].Color;
        FOverCells = true;
    }
    if (Shift & ssLeft)
        HandleMouse(X, Y);
}

void THexaColorPicker::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != TMouseButton::mbLeft)
        return;
    FLeftDown = false;
    // The drag is ended before the colour is written once more, so releasing after a drag over
    // cells raises OnChange again for the same cell. A slider drag ends without that write.
    const TDragArea a = FDragArea;
    FDragArea = daNone;
    if (FColorFound && FSelectedCell != 0 && (a == daHexagon || a == daGreyRow))
        SelectCurrentCell();
}

void THexaColorPicker::HandleMouse(int X, int Y)
{
    if (FColorCells.empty())
        BuildCombs();
    // Areas are tried in turn, and FDragArea binds a drag to the one it began in: a drag from the
    // hexagon over the grey row or the slider changes neither.
    if (!SliderTakes(X, Y) && !GreyRowTakes(X, Y))
        HexagonTakes(X, Y);
}

bool THexaColorPicker::SliderTakes(int X, int Y)
{
    // During a slider drag only the X range counts, so the pointer may run past either end.
    const bool takes = (FSliderRect.Contains(X, Y) && FDragArea == daNone) ||
                       (X >= FSliderRect.Left && X <= FSliderRect.Right && FDragArea == daSlider);
    if (!takes)
        return false;
    FDragArea = daSlider;
    const Extended span = FSliderRect.Bottom - FSliderRect.Top;
    // The top gives 1 and the bottom 0: with a span of 100, Y 25 below the top gives 0.75. A
    // pointer 150 below the top gives -0.5, which the clamp turns into 0.
    const float v = span > 0 ? static_cast<float>(1 - (Y - FSliderRect.Top) / span) : 1.0f;
    FIntensity = std::clamp(v, 0.0f, 1.0f);
    IntensityChanged();
    return true;
}

bool THexaColorPicker::GreyRowTakes(int X, int Y)
{
    if (!FGreyRect.Contains(X, Y) || (FDragArea != daNone && FDragArea != daGreyRow))
        return false;
    // Set even when no cell is hit, so a press in a gap already binds the drag to the grey row,
    // and HexagonTakes refuses it afterwards.
    FDragArea = daGreyRow;
    const int i = GreyCellAt(X, Y);
    if (i < 0)
        return false;
    if (FSelectedCell > 0)
        update(ToQRect(FHexRect));
    // Moves within the selected cell do nothing, which spares a write and an OnChange for each of
    // them.
    if (-(i + 1) != FSelectedCell) {
        FSelectedCell = -(i + 1);
        update(ToQRect(FGreyRect));
        SelectCurrentCell();
    }
    return true;
}

bool THexaColorPicker::HexagonTakes(int X, int Y)
{
    if (!FHexRect.Contains(X, Y) || (FDragArea != daNone && FDragArea != daHexagon))
        return false;
    // As in GreyRowTakes, a press between cells already starts the drag, and the first cell
    // reached is then selected.
    FDragArea = daHexagon;
    const int j = ColorCellAt(X, Y);
    if (j < 0)
        return false;
    if (FSelectedCell < 0)
        update(ToQRect(FGreyRect));
    if (j + 1 != FSelectedCell) {
        FSelectedCell = j + 1;
        update(ToQRect(FHexRect));
        SelectCurrentCell();
    }
    return true;
}

// ---- hints ----

bool THexaColorPicker::DoHintShow(THintInfo& Info)
{
    // Uses what the last MouseMove stored; with neither a cell nor the slider under the pointer,
    // the base class decides.
    if (FHoverColor == clNone && !FSliderRect.Contains(FMouseX, FMouseY))
        return TCustomControl::DoHintShow(Info);
    if (!ShowHint())
        return false;
    FollowPointer(Info);
    const QPoint p = Info.CursorPos;
    QString text;
    if (FSliderRect.Contains(p.x(), p.y())) {
        text = QStringLiteral("Intensity: %1%").arg(Intensity());
        Info.HintPos = mapToGlobal(QPoint(FSliderRect.Right, p.y() - 8));
    } else {
        const TCombArray* cells = nullptr;
        int i = -1;
        if (FGreyRect.Contains(p.x(), p.y())) {
            cells = &FGreyCells;
            // While the left button is held the hint describes the selected cell, not the one
            // under the pointer. If the selection lies in the hexagon, say 5, this gives -6, which
            // fails the range test below and leaves the text to OnHint.
            i = FLeftDown ? -FSelectedCell - 1 : GreyCellAt(p.x(), p.y());
        } else if (FHexRect.Contains(p.x(), p.y())) {
            cells = &FColorCells;
            i = FLeftDown ? FSelectedCell - 1 : ColorCellAt(p.x(), p.y());
        }
        if (cells && i >= 0 && i < int(cells->size())) {
            const TColor c = (*cells)[i].Color;
            text = FormatCellHint(FHintFormat, ColorToHexText(c), RedByte(c), GreenByte(c), BlueByte(c));
        } else if (OnHint) {
            OnHint(this, -1, text);
        }
    }
    // A lone carriage return breaks the line on screen, as the default template expects.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Runs after the pairs are replaced; in the other order a carriage return with a line feed
    // would become two line breaks.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Info.HintStr = text;
    return !text.isEmpty();
}

} // namespace tw
