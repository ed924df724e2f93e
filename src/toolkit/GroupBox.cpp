/*
 * Paints a captioned frame in layers: background, etched lines, then the caption over a cleared
 * gap in the top edge.
 */
#include "toolkit/GroupBox.h"

#include <QPainter>

namespace tw {

TGroupBox::TGroupBox(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background first, so the paint handler must fill the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

void TGroupBox::SetCaption(const QString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    update();
}

QRect TGroupBox::ClientRect() const { return rect().adjusted(2, CaptionInset, -2, -2); }

void TGroupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setFont(font());
    const QFontMetrics fm(font());
    // The frame's top runs through the middle of the caption's font height.
    const int lineY = fm.height() / 2;
    // Etched frame: a dark line with a light one beside it.
    const QRect frame = rect().adjusted(0, lineY, -1, -1);
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    // At a width of 100 the dark outline spans x 0 to 98 and the light one 1 to 99.
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(Qt::white);
    p.drawRect(frame.adjusted(1, 1, 0, 0));
    if (!FCaption.isEmpty()) {
        const QRect textRect = CaptionRect();
        p.fillRect(textRect, palette().window());
        p.setPen(Qt::black);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, FCaption);
    }
}

QRect TGroupBox::CaptionRect() const
{
    const QFontMetrics fm(font());
    return QRect(8, -1, fm.horizontalAdvance(FCaption), fm.height());
}

} // namespace tw
