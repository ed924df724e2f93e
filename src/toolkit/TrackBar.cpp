#include "toolkit/TrackBar.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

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

namespace {

// The application's style with a thumb of a given length.
class TThumbStyle : public QProxyStyle {
public:
    TThumbStyle(int length, QObject* owner)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), FLength(length)
    {
        setParent(owner);
    }
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override
    {
        return m == PM_SliderLength ? FLength : QProxyStyle::pixelMetric(m, o, w);
    }

private:
    int FLength;
};

} // namespace

void TTrackBar::SetThumbLength(int v) { setStyle(new TThumbStyle(v, this)); }

void TTrackBar::SetFrequency(int v)
{
    setTickInterval(v);
    setTickPosition(v > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
}

} // namespace tw
