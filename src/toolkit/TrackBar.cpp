/*
 * Adapts QSlider to the toolkit's OnChange callback and gives it an adjustable thumb length and
 * clear ends. Both adjustments live in a proxy style private to the slider, which the two setters
 * rebuild through ApplyStyle. Painting, hit testing and ThumbRect go through that style, so they
 * agree on where the thumb is.
 */
#include "toolkit/TrackBar.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <optional>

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

// The application's style with a thumb of a given length, and the slider's ends kept clear.
class TThumbStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of its base style, so a fresh instance is created by name
    // instead of handing over the application's own.
    TThumbStyle(int length, int endMargin, QObject* owner)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), FLength(length),
          FEndMargin(endMargin)
    {
        setParent(owner);
    }
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override
    {
        // A length of 0, the slider's initial value, keeps the base style's thumb.
        return m == PM_SliderLength && FLength > 0 ? FLength : QProxyStyle::pixelMetric(m, o, w);
    }
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* o, QPainter* p,
                            const QWidget* w) const override
    {
        if (const auto inset = Inset(cc, o))
            QProxyStyle::drawComplexControl(cc, &*inset, p, w);
        else
            QProxyStyle::drawComplexControl(cc, o, p, w);
    }
    // Must use the same inset as the drawing and the hit test, or the thumb would be grabbed
    // beside where it is painted.
    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* o, SubControl sc,
                         const QWidget* w) const override
    {
        if (const auto inset = Inset(cc, o))
            return QProxyStyle::subControlRect(cc, &*inset, sc, w);
        return QProxyStyle::subControlRect(cc, o, sc, w);
    }
    SubControl hitTestComplexControl(ComplexControl cc, const QStyleOptionComplex* o, const QPoint& pt,
                                     const QWidget* w) const override
    {
        if (const auto inset = Inset(cc, o))
            return QProxyStyle::hitTestComplexControl(cc, &*inset, pt, w);
        return QProxyStyle::hitTestComplexControl(cc, o, pt, w);
    }

private:
    // Returns a copy of the option with its ends cut off, or nothing when the original applies
    // unchanged. A horizontal slider 200 wide with a margin of 8 is laid out from x 8, 184 wide.
    std::optional<QStyleOptionSlider> Inset(ComplexControl cc, const QStyleOptionComplex* o) const
    {
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(o);
        if (cc != CC_Slider || !slider || FEndMargin <= 0)
            return std::nullopt;
        QStyleOptionSlider inset(*slider);
        inset.rect = slider->orientation == Qt::Horizontal
                         ? slider->rect.adjusted(FEndMargin, 0, -FEndMargin, 0)
                         : slider->rect.adjusted(0, FEndMargin, 0, -FEndMargin);
        return inset;
    }

    int FLength;
    int FEndMargin;
};

} // namespace

void TTrackBar::SetThumbLength(int v)
{
    FThumbLength = v;
    ApplyStyle();
}

void TTrackBar::SetEndMargin(int v)
{
    FEndMargin = v;
    ApplyStyle();
}

void TTrackBar::ApplyStyle()
{
    // The style's values are fixed at construction, so each change needs a new one. The old style
    // is deleted only after setStyle has moved the widget off it.
    QStyle* old = FStyle;
    FStyle = new TThumbStyle(FThumbLength, FEndMargin, this);
    setStyle(FStyle);
    if (old)
        old->deleteLater();
}

QRect TTrackBar::ThumbRect() const
{
    QStyleOptionSlider o;
    initStyleOption(&o);
    return style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, this);
}

void TTrackBar::SetFrequency(int v)
{
    setTickInterval(v);
    // A frequency of 0 or less removes the ticks.
    setTickPosition(v > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
}

} // namespace tw
