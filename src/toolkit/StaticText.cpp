#include "toolkit/StaticText.h"

#include "toolkit/Bevel.h"
#include "toolkit/Click.h"

#include <QPainter>

namespace tw {

namespace {

// Perceived brightness below the middle (ITU-R BT.601 weights).
bool IsDarkFill(TColor c) { return RedByte(c) * 299 + GreenByte(c) * 587 + BlueByte(c) * 114 < 128 * 1000; }

} // namespace

TStaticText::TStaticText(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void TStaticText::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    update();
}

void TStaticText::SetCaption(const QString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    update();
}

void TStaticText::SetFontColor(TColor value)
{
    if (value == FFontColor)
        return;
    FFontColor = value;
    update();
}

void TStaticText::SetBorderStyle(TStaticBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    update();
}

void TStaticText::SetTabStop(bool value) { setFocusPolicy(value ? Qt::TabFocus : Qt::NoFocus); }

void TStaticText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect();
    switch (FBorderStyle) {
    case TStaticBorderStyle::sbsSingle:
        p.setPen(QColor(Qt::black));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
        // A second line inside, in the colour that stands out from the fill, so the border shows on a
        // black fill as well as on any other.
        if (r.width() > 4 && r.height() > 4) {
            p.setPen(IsDarkFill(FColor) ? QColor(Qt::white) : QColor(Qt::black));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
        }
        break;
    case TStaticBorderStyle::sbsSunken:
        DrawBevel(p, r, TBevelKind::Lowered);
        r.adjust(1, 1, -1, -1);
        break;
    case TStaticBorderStyle::sbsNone: break;
    }
    p.fillRect(r, ToQColor(FColor));
    if (!FCaption.isEmpty()) {
        p.setPen(ToQColor(FFontColor));
        p.setFont(font());
        QString text = FCaption;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        p.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    }
    // Only where the user can tab to it: chip 1 holds the focus for the arrow keys and shows none.
    if (hasFocus() && focusPolicy() != Qt::NoFocus)
        DrawFocusRect(p, r);
}

void TStaticText::mouseReleaseEvent(QMouseEvent* e)
{
    if (IsClick(*this, *e) && OnClick)
        OnClick(this);
}

} // namespace tw
