#pragma once
// A horizontal slider. Setting Position to a different value fires OnChange at once, inside the setter.
#include "toolkit/Events.h"

#include <QSlider>

namespace tw {

class TTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget* parent = nullptr);

    int Position() const { return value(); }
    void SetPosition(int v) { setValue(v); }
    void SetRange(int min, int max) { setRange(min, max); }
    void SetPageSize(int v) { setPageStep(v); }
    void SetFrequency(int v);
    // The thumb's length along the slider, in pixels.
    void SetThumbLength(int v);

    TNotifyEvent OnChange;
};

} // namespace tw
