/*
 * Passes Qt's clicked signal to OnClick and sets up a flat, text-only button that takes no focus.
 */
#include "toolkit/SpeedButton.h"

#include <QStyle>

namespace tw {

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(this, &QToolButton::clicked, this, [this] {
        if (OnClick)
            OnClick(this);
    });
}

QRect TSpeedButton::TextRect() const
{
    const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return rect().adjusted(fw, fw, -fw, -fw);
}

void TSpeedButton::SetVisible(bool value)
{
    // isVisibleTo disregards hidden ancestors, so a button on a hidden page is still compared by
    // its own state.
    if (value != isVisibleTo(parentWidget()))
        setVisible(value);
}

} // namespace tw
