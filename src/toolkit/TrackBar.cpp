#include "toolkit/TrackBar.h"

namespace tw {

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setSingleStep(1);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QSlider::valueChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

void TTrackBar::SetFrequency(int v)
{
    setTickInterval(v);
    setTickPosition(v > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
}

} // namespace tw
