#include "toolkit/Edit.h"

#include <QKeyEvent>

namespace tw {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(true);
    setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
}

void TEdit::SetText(const QString& value)
{
    if (value == text())
        return;
    // The length limit is for typing only: the program itself may write longer texts (the copy with "#").
    const int limit = maxLength();
    if (value.size() > limit)
        setMaxLength(int(value.size()));
    setText(value);
    if (maxLength() != limit)
        setMaxLength(limit);
}

void TEdit::keyReleaseEvent(QKeyEvent* e)
{
    QLineEdit::keyReleaseEvent(e);
    if (e->isAutoRepeat())
        return;
    std::uint16_t key = VirtualKeyFromQt(e->key());
    if (OnKeyUp)
        OnKeyUp(this, key, ShiftStateOf(*e));
}

} // namespace tw
