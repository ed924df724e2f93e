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

protected:
    // A check box uses no arrow keys: they go on to the window's dialog-key handling.
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace tw
