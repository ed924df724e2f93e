// The six collapsible panels: the toggle buttons in their captions and the window's height following.
#include "app/MainForm.h"

#include "toolkit/GroupBox.h"
#include "toolkit/Image.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <stdexcept>

namespace tw {

namespace {

// A 9 x 9 round blue button with a white arrow, pointing down (collapsed) or up (expanded).
QPixmap ToggleGlyph(bool arrowUp)
{
    // Made for the finest screen: the picture control smooths it down for a coarser one.
    const double dpr = qApp->devicePixelRatio();
    QImage img(QSize(9, 9) * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient shade(QPointF(3.5, 3.0), 6.0);
    shade.setColorAt(0.0, QColor(0x6C, 0xA6, 0xF0));
    shade.setColorAt(1.0, QColor(0x1F, 0x4F, 0xB4));
    p.setPen(QColor(0x17, 0x3C, 0x8C));
    p.setBrush(shade);
    p.drawEllipse(QRectF(0.5, 0.5, 8.0, 8.0));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A three-row triangle centred in the button, its point on row 3 (up) or row 5 (down).
    for (int row = 3; row <= 5; ++row) {
        const int halfWidth = arrowUp ? row - 3 : 5 - row;
        p.drawRect(4 - halfWidth, row, 2 * halfWidth + 1, 1);
    }
    p.end();
    return QPixmap::fromImage(img);
}

} // namespace

void TfrmMain::CreateToggleImages()
{
    imgListToggle = {ToggleGlyph(false), ToggleGlyph(true)};
    auto makeToggle = [this](TGroupBox* box) {
        auto* img = new TImage(box);
        img->setGeometry(56, 2, 9, 9);
        img->setToolTip(QStringLiteral("Click to Toggle Panel"));
        img->OnClick = [this](QObject* s) { imgTogglerClick(s); };
        img->raise();
        return img;
    };
    imgTogglePalettes = makeToggle(grpPalettes);
    imgToggleChips = makeToggle(grpChips);
    imgToggleColor = makeToggle(grpColor);
    imgToggleMixer = makeToggle(grpMixer);
    imgToggleMagnify = makeToggle(grpMagnify);
    imgToggleContrast = makeToggle(grpContrast);
}

void TfrmMain::imgTogglerClick(QObject* Sender)
{
    auto* image = qobject_cast<TImage*>(Sender);
    if (!image)
        throw std::invalid_argument("Invalid class typecast");
    TogglePanel(image, true);
}

void TfrmMain::TogglePanel(TImage* Image, bool AdjustWindow)
{
    auto* box = qobject_cast<TGroupBox*>(Image->parentWidget());
    if (!box)
        throw std::invalid_argument("Invalid class typecast");
    // The window's least height follows the box; lifted while the window takes its new height.
    setMinimumHeight(0);
    if (Image->Tag() == 1) {
        Image->SetTag(0);
        SetBoxHeight(box, box->Tag());
        Image->SetPicture(imgListToggle[1]);
        if (AdjustWindow)
            SetHeight(Height() + box->Tag() - CollapsedHeight);
    } else {
        Image->SetTag(1);
        const int lost = box->height() - CollapsedHeight;
        box->SetTag(box->height() == CollapsedHeight ? FallbackHeight : box->height());
        SetBoxHeight(box, CollapsedHeight);
        Image->SetPicture(imgListToggle[0]);
        // The window loses what the box lost. (A box squeezed to the collapsed height loses nothing, though
        // it remembers the fallback height for its next expansion.)
        if (AdjustWindow)
            SetHeight(Height() - lost);
    }
    // At start the saved panels are collapsed one by one with the window at its saved height: the least
    // height follows once they all are (FormCreate), not the half-collapsed stack between.
    if (AdjustWindow)
        UpdateSizeLimits();
    // The contrast panel shows nothing while collapsed.
    if (box == grpContrast)
        UpdateContrast();
}

} // namespace tw
