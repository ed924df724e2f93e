#include "toolkit/ComboBox.h"

#include <QFocusEvent>

namespace tw {

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

void TComboBox::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    // Returning from the list's own popup is not a new entry.
    if (e->reason() != Qt::PopupFocusReason && OnEnter)
        OnEnter(this);
}

} // namespace tw
