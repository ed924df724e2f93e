#include "toolkit/Image.h"

#include <QMouseEvent>
#include <QPainter>

namespace tw {

TImage::TImage(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

void TImage::SetPicture(const QPixmap& value)
{
    if (value.cacheKey() == FPicture.cacheKey())
        return;
    FPicture = value;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, FPicture);
}

void TImage::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
        OnClick(this);
}

} // namespace tw
