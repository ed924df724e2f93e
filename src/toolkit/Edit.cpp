#include "toolkit/Edit.h"

#include <QKeyEvent>
#include <QValidator>

namespace tw {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(true);
    setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
}

namespace {

// Refuses an edit that makes the text longer than the limit; shortening a longer text stays possible.
class TLengthLimit : public QValidator {
public:
    TLengthLimit(const TEdit& edit) : QValidator(const_cast<TEdit*>(&edit)), FEdit(edit) {}
    State validate(QString& input, int&) const override
    {
        const int limit = FEdit.MaxLength();
        return limit > 0 && input.size() > limit && input.size() > FEdit.text().size() ? Invalid : Acceptable;
    }

private:
    const TEdit& FEdit;
};

} // namespace

void TEdit::SetMaxLength(int value)
{
    FMaxLength = value;
    if (!validator())
        setValidator(new TLengthLimit(*this));
}

void TEdit::SetText(const QString& value)
{
    if (value != text())
        setText(value);
}

void TEdit::keyPressEvent(QKeyEvent* e)
{
    QLineEdit::keyPressEvent(e);
    // An edit field keeps all four arrows, as users of one-line fields expect; Up and Down do nothing here.
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)
        e->accept();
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
