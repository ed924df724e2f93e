#include "toolkit/SpeedButton.h"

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

void TSpeedButton::SetVisible(bool value)
{
    if (value != isVisibleTo(parentWidget()))
        setVisible(value);
}

} // namespace tw
