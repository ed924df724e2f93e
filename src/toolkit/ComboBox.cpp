/*
 * Drop-down list that turns Qt's activation signal and focus events into the OnChange and OnEnter
 * callbacks, each called only when one is set. Row height comes from an item delegate.
 */
#include "toolkit/ComboBox.h"

#include <QFocusEvent>
#include <QStyledItemDelegate>

namespace tw {

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // activated comes only from the user's choice, even of the item already selected, so
    // SetItemIndex never reaches OnChange.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

namespace {

class TFixedHeightDelegate : public QStyledItemDelegate {
public:
    TFixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), FHeight(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The width still follows the item's content.
        return {QStyledItemDelegate::sizeHint(option, index).width(), FHeight};
    }

private:
    int FHeight;
};

} // namespace

void TComboBox::SetItemHeight(int pixels) { setItemDelegate(new TFixedHeightDelegate(pixels, this)); }

void TComboBox::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    // Returning from the list's own popup, or the window becoming active again, is not a new entry.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason && OnEnter)
        OnEnter(this);
}

} // namespace tw
