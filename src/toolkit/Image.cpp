#include "toolkit/Image.h"

#include "toolkit/Click.h"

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
    // A picture made for a finer screen than this one is brought down smoothly rather than by dropping rows.
    p.setRenderHint(QPainter::SmoothPixmapTransform, FPicture.devicePixelRatio() != devicePixelRatio());
    p.drawPixmap(0, 0, FPicture);
}

void TImage::mouseReleaseEvent(QMouseEvent* e)
{
    if (IsClick(*this, *e) && OnClick)
        OnClick(this);
}

} // namespace tw
