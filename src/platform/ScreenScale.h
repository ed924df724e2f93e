#pragma once
// Qt places windows in logical pixels once the desktop is scaled, while the screen is read and the pointer
// moved in the screen's device pixels. Qt keeps each screen's top-left corner where the device has it and
// divides what lies beyond it by that screen's scale; these map both ways, for the few places where a
// widget meets a screen position.
#include <QPointF>
#include <QRect>
#include <vector>

namespace tw {

struct TScreenScale {
    QRect Logical;      // the screen as Qt places windows on it
    double Factor = 1.; // device pixels to a logical one

    // The device pixels the screen covers.
    QRect Device() const;
};

// The screen list is what Qt knows; empty, both maps are the identity.
QPointF LogicalToDevice(QPointF p, const std::vector<TScreenScale>& screens);
QPointF DeviceToLogical(QPointF p, const std::vector<TScreenScale>& screens);
// The device pixels a logical rectangle covers, on the screen that holds its centre.
QRect LogicalToDeviceRect(const QRect& r, const std::vector<TScreenScale>& screens);
// The smallest logical rectangle that covers the device rectangle `r`, on the screen that holds its centre.
QRect DeviceToLogicalRect(const QRect& r, const std::vector<TScreenScale>& screens);

} // namespace tw
