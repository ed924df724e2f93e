#pragma once
#include "toolkit/Events.h"

#include <QCheckBox>

namespace tw {

class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TCheckBox(QWidget* parent = nullptr);
    bool Checked() const { return isChecked(); }
    void SetChecked(bool value) { setChecked(value); }

    // Fired when the user (or the program) changes the check mark.
    TNotifyEvent OnClick;

    // Where the caption is drawn: right of the 13-pixel box and a 4-pixel gap, centred vertically.
    QRect TextRect() const { return rect().adjusted(BoxSize + 4, 0, 0, 0); }
    static constexpr int BoxSize = 13;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // A check box uses no arrow keys: they go on to the window's dialog-key handling.
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace tw
