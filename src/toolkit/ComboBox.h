#pragma once
// A drop-down list without free text. OnChange fires when the user picks an item; OnEnter when the list
// receives the keyboard focus.
#include "toolkit/Events.h"

#include <QComboBox>

namespace tw {

class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);

    // The selected item's text; empty with no item selected.
    QString Text() const { return currentIndex() >= 0 ? itemText(currentIndex()) : QString(); }
    int ItemIndex() const { return currentIndex(); }
    // The height of each line of the dropped-down list.
    void SetItemHeight(int pixels);
    void SetItemIndex(int i) { setCurrentIndex(i); }

    TNotifyEvent OnChange;
    TNotifyEvent OnEnter;

protected:
    void focusInEvent(QFocusEvent* e) override;
};

} // namespace tw
