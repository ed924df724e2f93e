/*
 * Draws a caption and reports left clicks on it. The setters store a changed value and schedule a
 * repaint, which then reads all of them together.
 */
#include "toolkit/Label.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tw {

TLabel::TLabel(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void TLabel::SetCaption(const QString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    update();
}

void TLabel::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    // The background colour is not painted while transparent; it is kept for when the label turns
    // opaque.
    if (!FTransparent)
        update();
}

void TLabel::SetFontColor(TColor value)
{
    if (value == FFontColor)
        return;
    FFontColor = value;
    update();
}

void TLabel::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    // This must follow the flag: only an opaque label fills its whole rectangle, and a transparent
    // one needs what lies beneath painted first.
    setAttribute(Qt::WA_OpaquePaintEvent, !value);
    update();
}

void TLabel::SetAlignment(Qt::Alignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    update();
}

QRect TLabel::TextRect() const
{
    const int hiddenAbove = y() < 0 ? -y() : 0;
    if (hiddenAbove == 0)
        return rect();
    // The blank above the capitals may lie outside the parent; the letters may not.
    const QFontMetrics fm(font());
    // With y = -5, an ascent of 12 and capitals 9 high, 3 of the hidden pixels are blank, so the
    // text moves down by 2.
    const int blankAbove = fm.ascent() - fm.capHeight();
    return rect().translated(0, std::max(0, hiddenAbove - blankAbove));
}

void TLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!FTransparent)
        p.fillRect(rect(), ToQColor(FColor));
    p.setPen(ToQColor(FFontColor));
    p.setFont(font());
    p.drawText(TextRect(), int(FAlignment), FCaption);
}

void TLabel::mouseReleaseEvent(QMouseEvent* e)
{
    // Letting go outside the label is no click. Whatever is not taken here goes to the base class,
    // which ignores it so that the parent can have it.
    if (OnClick && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        OnClick(this);
    else
        QWidget::mouseReleaseEvent(e);
}

} // namespace tw
