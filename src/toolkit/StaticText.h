#pragma once
// A box of text on a coloured background with an optional border: the colour chips, the colour box and
// the swatches. Every setter ignores the value the control already holds, so a timer that writes the same
// values a hundred times a second costs nothing and repaints nothing.
#include "toolkit/Color.h"
#include "toolkit/Events.h"

#include <QWidget>

namespace tw {

enum class TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

class TStaticText : public QWidget {
    Q_OBJECT
public:
    explicit TStaticText(QWidget* parent = nullptr);

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value);
    TStaticBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TStaticBorderStyle value);
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    // Whether the box takes part in Tab navigation (the chips do not take keys of their own either way).
    void SetTabStop(bool value);

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TColor FColor = clWhite;
    TColor FFontColor = clBlack;
    QString FCaption;
    TStaticBorderStyle FBorderStyle = TStaticBorderStyle::sbsNone;
    int FTag = 0;
};

} // namespace tw
