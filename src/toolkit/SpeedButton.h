#pragma once
// A flat button. A caption's "&" marks its Alt accelerator. With a group index and AllowAllUp it is a
// toggle that each click flips between down and up.
#include "toolkit/Events.h"

#include <QToolButton>

namespace tw {

class TSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TSpeedButton(QWidget* parent = nullptr);

    void SetCaption(const QString& value) { setText(value); }
    // A toggle button (group index set, all-up allowed).
    void SetToggle(bool value) { setCheckable(value); }
    bool Down() const { return isChecked(); }
    void SetDown(bool value) { setChecked(value); }
    void SetVisible(bool value);
    // Where the caption is laid out (centred): the button less the style's frame.
    QRect TextRect() const;

    TNotifyEvent OnClick;
};

} // namespace tw
