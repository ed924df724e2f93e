/*
 * Paints two sample lines in a text colour over a background colour; SetColors stores the pair and
 * asks for a repaint, and paintEvent draws from what is stored.
 */
#include "app/ContrastPreview.h"

#include "toolkit/Font.h"

#include <QPainter>

namespace tw {

TContrastPreview::TContrastPreview(QWidget* parent) : QWidget(parent)
{
    // Qt no longer erases the widget before painting, so paintEvent must cover every pixel itself,
    // which its fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(QStringLiteral("The text colour on the background, at a normal and at a large size"));
}

void TContrastPreview::SetColors(TColor Text, TColor Back)
{
    if (Text == FText && Back == FBack)
        return;
    FText = Text;
    FBack = Back;
    update();
}

void TContrastPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToQColor(FBack));
    p.setPen(ToQColor(FText));
    const QRect inner = rect().adjusted(5, 2, -3, -2);
    p.setFont(MakeFont(QStringLiteral("Arial"), -NormalPixels));
    p.drawText(inner, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Normal text"));
    p.setFont(MakeFont(QStringLiteral("Arial"), -LargePixels));
    p.drawText(inner, Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Large text"));
    // A sunken edge, as the swatches have, drawn over the colours so that it shows on either.
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(Qt::white);
    // Starts at 1 so that the bottom-left pixel stays grey; the right edge likewise leaves the
    // top-right one.
    p.drawLine(1, height() - 1, width() - 1, height() - 1);
    p.drawLine(width() - 1, 1, width() - 1, height() - 1);
}

} // namespace tw
