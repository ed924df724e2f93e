#pragma once
// A click is the left button released over the control it was pressed on.
#include <QMouseEvent>
#include <QWidget>

namespace tw {

inline bool IsClick(const QWidget& control, const QMouseEvent& release)
{
    return release.button() == Qt::LeftButton && control.rect().contains(release.position().toPoint());
}

} // namespace tw
