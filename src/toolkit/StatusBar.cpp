/*
 * Paints one sunken text panel at the left of the bar and reports a click anywhere on the bar
 * through OnClick.
 */
#include "toolkit/StatusBar.h"

#include "toolkit/Bevel.h"
#include "toolkit/Click.h"

#include <QPainter>

namespace tw {

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void TStatusBar::SetPanel(const QString& text, int width)
{
    FText = text;
    FPanelWidth = width;
    update();
}

void TStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    // The two rows above the panel keep the window colour: at height 20 the panel covers rows 2 to
    // 19.
    const QRect panel(0, 2, FPanelWidth, height() - 2);
    DrawBevel(p, panel, TBevelKind::Lowered);
    p.setFont(font());
    p.setPen(palette().windowText().color());
    p.drawText(panel.adjusted(1, 0, -1, 0), Qt::AlignCenter, FText);
}

void TStatusBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (IsClick(*this, *e) && OnClick)
        OnClick(this);
}

} // namespace tw
