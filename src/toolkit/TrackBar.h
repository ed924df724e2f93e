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
    // Pixels at each end that the channel and the thumb keep clear of, as a native trackbar's channel
    // stops short of its ends: a caption beside the slider may reach into them.
    int EndMargin() const { return FEndMargin; }
    void SetEndMargin(int v);
    // Where the thumb is drawn now, in the slider's coordinates.
    QRect ThumbRect() const;

    TNotifyEvent OnChange;

private:
    void ApplyStyle();

    QStyle* FStyle = nullptr; // owned as a child
    int FThumbLength = 0;
    int FEndMargin = 0;
};

} // namespace tw
