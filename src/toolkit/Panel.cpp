/*
 * Paints the optional etched line over the two lowest rows: at height 30, grey on row 28, white on
 * 29.
 */
#include "toolkit/Panel.h"

#include <QPainter>

namespace tw {

void TPanel::paintEvent(QPaintEvent*)
{
    if (!FBottomLine)
        return;
    QPainter p(this);
    const int y = height() - 2;
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    p.drawLine(0, y, width() - 1, y);
    p.setPen(Qt::white);
    p.drawLine(0, y + 1, width() - 1, y + 1);
}

} // namespace tw
