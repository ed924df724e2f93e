#include "magnifier/Magnifier.h"

#include "magnifier/ColorFacts.h"
#include "magnifier/ColorNames.h"

#include <QImageWriter>
#include <QPainter>
#include <QRegion>
#include <cmath>
#include <stdexcept>

namespace tw {

namespace {

// The outline of (x1, y1, x2, y2), right and bottom excluded: columns x1 and x2 - 1, rows y1 and y2 - 1.
// Whatever falls outside the image is skipped.
void FrameRect(QImage& image, int x1, int y1, int x2, int y2, TColor color)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    const QRgb pen = ToQRgb(color);
    const int w = image.width(), h = image.height();
    auto hline = [&](int y) {
        if (y < 0 || y >= h)
            return;
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = std::max(x1, 0); x < std::min(x2, w); ++x)
            row[x] = pen;
    };
    auto vline = [&](int x) {
        if (x < 0 || x >= w)
            return;
        for (int y = std::max(y1, 0); y < std::min(y2, h); ++y)
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = pen;
    };
    hline(y1);
    hline(y2 - 1);
    vline(x1);
    vline(x2 - 1);
}

// The most a view can need: what the screens span together (X11's 16-bit range when none is known).
QSize ScreensSpan(TPlatform& platform)
{
    QRect all;
    for (const QRect& r : platform.ScreenRects())
        all |= r;
    return all.isEmpty() ? QSize(32767, 32767) : all.size();
}

} // namespace

TMagnifier::TMagnifier(TPlatform& platform, QWidget* parent) : QWidget(parent), FPlatform(platform)
{
    // The view covers the whole control once captured: nothing is erased before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

TMagnifier::~TMagnifier() = default;

void TMagnifier::SetMagnification(int Value)
{
    if (Value <= 0)
        return;
    ApplyMagnification(Value);
}

// At the ratio the cell counts were made for: kept up to date on a change of screen, not asked every tick.
QSize TMagnifier::DeviceSize() const
{
    return {int(std::lround(width() * FDpr)), int(std::lround(height() * FDpr))};
}

void TMagnifier::ApplyMagnification(int Value)
{
    FMagnifyBy = Value;
    FDpr = devicePixelRatio();
    const QSize device = DeviceSize();
    FCellsX = device.width() / Value;
    FCellsY = device.height() / Value;
    FMagnifySet = true;
    pickColor(true);
}

void TMagnifier::SetPointSize(int Value)
{
    FSampleSide = (Value == 1 || Value == 3 || Value == 5) ? Value : 1;
    pickColor(true);
}

void TMagnifier::SetHiLite(bool Value)
{
    FShowHiLite = Value;
    pickColor(true);
}

void TMagnifier::SetHiLiteColor(TColor Value)
{
    FHiLitePen = Value;
    pickColor(true);
}

void TMagnifier::SetGrid(bool Value)
{
    FShowGrid = Value;
    pickColor(true);
}

void TMagnifier::SetGridColor(TColor Value)
{
    FGridPen = Value;
    pickColor(true);
}

void TMagnifier::SetSmooth(bool Value)
{
    FSmoothView = Value;
    pickColor(true);
}

void TMagnifier::SetSimulation(TColorVision Value)
{
    FSimulation = Value;
    FSimulationPlate = QImage();
    pickColor(true);
}

void TMagnifier::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

bool TMagnifier::WebSafe() const { return IsWebSafe(FCurColor); }
std::uint32_t TMagnifier::Red() const { return ColorRed(FCurColor); }
std::uint32_t TMagnifier::Green() const { return ColorGreen(FCurColor); }
std::uint32_t TMagnifier::Blue() const { return ColorBlue(FCurColor); }
bool TMagnifier::DarkColor() const { return IsDarkColor(FCurColor); }
QString TMagnifier::ColorName() const { return ColorNameOf(FCurColor); }

TColor TMagnifier::pickColor(bool Force, TPointerRead Read, TStill Still)
{
    if (!FMagnifySet && FMagnifyBy != 0)
        ApplyMagnification(FMagnifyBy);
    const QPoint cursor =
        Force || Read == TPointerRead::Fresh ? FPlatform.CursorPos() : FPlatform.PolledCursorPos();
    const bool moved = cursor.x() != FLastX || cursor.y() != FLastY;
    if (!moved && !Force && Still == TStill::Skip)
        return FCurColor;
    FLastX = cursor.x();
    FLastY = cursor.y();
    // The screen is read in device pixels: the control's own size in them is what a view can show.
    const QSize device = DeviceSize();
    const int halfW = device.width() / 2, halfH = device.height() / 2;
    const QRect R(FLastX - halfW, FLastY - halfH, 2 * halfW, 2 * halfH);
    if (!moved && !Force) {
        if (!CaptureRect(R, true))
            return FCurColor;
    } else {
        CaptureRect(R);
    }
    ++FSamples;
    if (FPaced && !Force)
        FUnshown = true;
    else
        update();
    return FCurColor;
}

void TMagnifier::ShowSample()
{
    if (!FUnshown)
        return;
    FUnshown = false;
    update();
}

bool TMagnifier::CaptureRect(const QRect& R, bool OnlyIfChanged)
{
    const int W = R.width(), H = R.height();
    // A control larger than every screen together (a size from a damaged settings file) would allocate
    // without bound and show nothing more.
    const QSize span = ScreensSpan(FPlatform);
    if (W > span.width() || H > span.height())
        return false;
    const QRect Q(R.left() + (W - (FCellsX + 1)) / 2, R.top() + (H - (FCellsY + 1)) / 2, FCellsX + 1,
                  FCellsY + 1);
    // "Visible" as the control's own flag: a control inside a window that is not shown yet still captures.
    const bool hasView =
        isVisibleTo(window()) && width() > 0 && height() > 0 && Q.width() > 1 && Q.height() > 1;

    // The colour follows the screen whatever the view can show: without room for a view only the sampled
    // block is read. With a view, the rest of a block that reaches past its cells is read from the screen
    // too, so an average is always of real pixels.
    const int p = FSampleSide / 2;
    const QRect sampled(FLastX - p, FLastY - p, FSampleSide, FSampleSide);
    const QRect block = hasView ? Q.united(sampled) : sampled;
    // A screen that cannot be read (a Wayland desktop) leaves colour and view as they were: black from a
    // failed capture would look like a reading. The capture goes to the spare work image, so that a view
    // not enlarged yet still has its pixels whatever happens.
    QImage& work = FWork[1 - FWorkIndex];
    if (!FPlatform.CaptureScreen(block, work))
        return false;
    if (OnlyIfChanged && block == FWorkBlock && hasView == FWorkHadView && work == FWork[FWorkIndex])
        return false;
    FWorkIndex = 1 - FWorkIndex;
    FWorkBlock = block;
    FWorkHadView = hasView;
    SampleColor(work, block.left(), block.top());
    if (!hasView) {
        FViewStale = true;
        FEnlarge.reset();
        return true;
    }
    FViewStale = false;
    // Enlarged when shown: samples taken faster than the screen shows them cost no enlargement.
    FEnlarge = TEnlargement{QRect(Q.topLeft() - block.topLeft(), Q.size()),
                            QSize(W + FMagnifyBy, H + FMagnifyBy), FMagnifyBy, FDpr, FSmoothView};
    return true;
}

void TMagnifier::EnsureView() const
{
    if (!FEnlarge)
        return;
    const TEnlargement e = *FEnlarge;
    FEnlarge.reset();
    if (FBitmap.size() != e.ViewSize) {
        FBitmap = QImage(e.ViewSize, QImage::Format_RGB32);
        FBitmap.fill(Qt::black);
    }
    // Drawn one view pixel to one device pixel.
    FBitmap.setDevicePixelRatio(e.Dpr);
    const QImage& work = FWork[FWorkIndex];
    const std::ptrdiff_t workStride = work.bytesPerLine() / 4;
    TPixelSource src{reinterpret_cast<const std::uint32_t*>(work.constBits()) + e.Source.top() * workStride +
                         e.Source.left(),
                     e.Source.width(), e.Source.height(), workStride};
    // Simulated on a copy: the capture itself stays true, for the sampled colour and for comparing the
    // next capture with it.
    if (FSimulation != TColorVision::Normal) {
        FSimulated = work.copy(e.Source);
        const std::ptrdiff_t stride = FSimulated.bytesPerLine() / 4;
        SimulateColorVision(reinterpret_cast<std::uint32_t*>(FSimulated.bits()), FSimulated.width(),
                            FSimulated.height(), stride, FSimulation);
        src = {reinterpret_cast<const std::uint32_t*>(FSimulated.constBits()), FSimulated.width(),
               FSimulated.height(), stride};
    }
    // Always an exact M-fold enlargement, so that every cell lies where the grid and the frame expect it,
    // also for odd sizes at odd magnifications.
    const TPixelTarget dst{reinterpret_cast<std::uint32_t*>(FBitmap.bits()), FBitmap.width(),
                           FBitmap.height(), FBitmap.bytesPerLine() / 4};
    if (e.Smooth) {
        if (!FSmoother || FSmoother->Factor() != e.Factor)
            FSmoother = std::make_unique<TMitchellEnlarger>(e.Factor);
        FSmoother->Enlarge(src, dst);
    } else {
        EnlargeNearest(src, dst, e.Factor);
    }
}

void TMagnifier::SampleColor(const QImage& work, int OX, int OY)
{
    const int p = FSampleSide / 2;
    std::uint32_t r = 0, g = 0, b = 0;
    for (int dy = -p; dy <= p; ++dy)
        for (int dx = -p; dx <= p; ++dx) {
            const QRgb px = work.pixel(FLastX + dx - OX, FLastY + dy - OY);
            r += std::uint32_t(qRed(px));
            g += std::uint32_t(qGreen(px));
            b += std::uint32_t(qBlue(px));
        }
    const std::uint32_t n = std::uint32_t(FSampleSide * FSampleSide);
    FCurColor = RGB(std::uint8_t(r / n), std::uint8_t(g / n), std::uint8_t(b / n));
}

void TMagnifier::DrawGridAndHiLite()
{
    const int M = FMagnifyBy;
    if (FBitmap.isNull() || M <= 0)
        return;
    const int halfX = FCellsX / 2, halfY = FCellsY / 2;
    if (FShowGrid) {
        // One cell in four, chosen so that the centre cell's four diagonal neighbours are outlined.
        const int oX = halfX % 2, oY = halfY % 2;
        for (int i = 0; i <= halfX; ++i)
            for (int j = 0; j <= halfY; ++j) {
                const int c = 2 * i + oX, r = 2 * j + oY;
                FrameRect(FBitmap, c * M, r * M, (c + 1) * M, (r + 1) * M, FGridPen);
            }
    }
    if (FShowHiLite) {
        // One pixel outside the sampled square of cells, drawn over the grid.
        const int p = FSampleSide / 2, cx = halfX + 1, cy = halfY + 1;
        FrameRect(FBitmap, (cx - p) * M - 1, (cy - p) * M - 1, (cx + p + 1) * M + 1, (cy + p + 1) * M + 1,
                  FHiLitePen);
    }
}

void TMagnifier::paintEvent(QPaintEvent*)
{
    FUnshown = false;
    EnsureView();
    if (OnPaint)
        OnPaint(this);
    DrawGridAndHiLite();
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!FBitmap.isNull())
        painter.drawImage(0, 0, FBitmap);
    // Only before the first capture (or after growing while nothing could be captured) is any of the
    // control left uncovered.
    const QSizeF shown = FBitmap.deviceIndependentSize();
    const QRegion uncovered =
        QRegion(rect()) - QRegion(0, 0, int(std::floor(shown.width())), int(std::floor(shown.height())));
    for (const QRect& r : uncovered)
        painter.fillRect(r, ToQColor(FColor));
    if (FSimulation != TColorVision::Normal)
        DrawSimulationName(painter);
}

// In the bottom left corner, on a plate of its own so that it reads on any pixels, away from the
// sampled cells in the middle. Lettered once per simulation: the view repaints at every move.
void TMagnifier::DrawSimulationName(QPainter& painter)
{
    if (FSimulationPlate.isNull()) {
        const QString text = ColorVisionName(FSimulation);
        const QRect box = QFontMetrics(font()).boundingRect(text).adjusted(-3, -1, 3, 1);
        FSimulationPlate = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
        FSimulationPlate.fill(QColor(0, 0, 0, 160));
        QPainter p(&FSimulationPlate);
        p.setFont(font());
        p.setPen(Qt::white);
        p.drawText(FSimulationPlate.rect(), Qt::AlignCenter, text);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(2, height() - FSimulationPlate.height() - 2, FSimulationPlate);
}

QString ColorVisionName(TColorVision Vision)
{
    switch (Vision) {
    case TColorVision::Protanopia: return QStringLiteral("Protanopia");
    case TColorVision::Deuteranopia: return QStringLiteral("Deuteranopia");
    case TColorVision::Tritanopia: return QStringLiteral("Tritanopia");
    case TColorVision::Achromatopsia: return QStringLiteral("Achromatopsia");
    case TColorVision::Normal: break;
    }
    return {};
}

void TMagnifier::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Shown on a screen of another ratio than it was made for, it counts its cells again.
    if (FMagnifyBy != 0 && devicePixelRatio() != FDpr)
        ApplyMagnification(FMagnifyBy);
    // Hidden, it sampled without a view; the view catches up at once rather than at the next move.
    else if (FViewStale && FMagnifyBy != 0)
        pickColor(true);
}

bool TMagnifier::event(QEvent* e)
{
    const bool done = QWidget::event(e);
    if (e->type() == QEvent::ScreenChangeInternal && devicePixelRatio() != FDpr && FMagnifyBy != 0)
        ApplyMagnification(FMagnifyBy);
    return done;
}

void TMagnifier::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (OnResize)
        OnResize(this);
    if (FMagnifyBy != 0)
        ApplyMagnification(FMagnifyBy);
}

void TMagnifier::SaveToFile(const QString& FileName)
{
    QImageWriter writer(FileName, "bmp");
    if (!writer.write(View().convertToFormat(QImage::Format_RGB888)))
        throw std::runtime_error(QStringLiteral("Cannot create file \"%1\". %2")
                                     .arg(FileName, writer.errorString())
                                     .toStdString());
}

} // namespace tw
