/*
 * Paints a check box by hand and reports its changes through one callback. Painting goes from the
 * sunken box and its tick to the caption in TextRect, then to a focus frame round the caption's
 * ink. A change of state reaches OnClick through Qt's toggled signal, so setting the mark from
 * code calls it too, while setting the value it already has does not.
 */
#include "toolkit/CheckBox.h"

#include "toolkit/Bevel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace tw {

TCheckBox::TCheckBox(QWidget* parent) : QCheckBox(parent)
{
    connect(this, &QCheckBox::toggled, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

void TCheckBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect box(0, (height() - BoxSize) / 2, BoxSize, BoxSize);
    DrawBevel(p, box, TBevelKind::Lowered);
    p.fillRect(box.adjusted(1, 1, -1, -1), isEnabled() ? palette().base() : palette().window());
    if (isChecked()) {
        // A 7 x 7 tick, three pixels thick, as the classic check box draws it.
        p.setPen(palette().color(QPalette::Text));
        // With the box at (0, 0) the strokes run (3, 5) to (5, 7) to (9, 3); two more rows below
        // fill x and y from 3 to 9.
        const int x = box.left() + 3, y = box.top() + 5;
        for (int i = 0; i < 3; ++i) {
            p.drawLine(x, y + i, x + 2, y + 2 + i);
            p.drawLine(x + 2, y + 2 + i, x + 6, y - 2 + i);
        }
    }
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::WindowText : QPalette::PlaceholderText));
    const QRect text = TextRect();
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, this->text());
    if (hasFocus()) {
        QRect ink = p.fontMetrics().boundingRect(
            text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, this->text());
        QStyleOptionFocusRect fo;
        fo.initFrom(this);
        fo.rect = ink.adjusted(-1, 0, 1, 0).intersected(rect());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, &p, this);
    }
}

void TCheckBox::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: e->ignore(); return;
    default: QCheckBox::keyPressEvent(e);
    }
}

} // namespace tw
