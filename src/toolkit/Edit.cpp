#include "toolkit/Edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QValidator>

namespace tw {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(true);
    setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    // The field's panel covers it: a change of text repaints the field alone, not what lies beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The field holds the new text while it is validated; remember the length it had before.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) { FLength = t.size(); });
    ShowSelection(false);
}

void TEdit::ShowSelection(bool show)
{
    // A field without the focus keeps its selection but does not show it, as one-line fields do.
    QPalette pal = palette();
    const QPalette normal = QApplication::palette(this);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, normal.color(g, show ? QPalette::Highlight : QPalette::Base));
        pal.setColor(g, QPalette::HighlightedText,
                     normal.color(g, show ? QPalette::HighlightedText : QPalette::Text));
    }
    setPalette(pal);
}

void TEdit::focusInEvent(QFocusEvent* e)
{
    ShowSelection(true);
    QLineEdit::focusInEvent(e);
}

void TEdit::focusOutEvent(QFocusEvent* e)
{
    ShowSelection(false);
    QLineEdit::focusOutEvent(e);
}

namespace {

// Refuses an edit that makes the text longer than the limit; shortening a longer text stays possible.
class TLengthLimit : public QValidator {
public:
    TLengthLimit(TEdit& edit, const int& limit, const qsizetype& before)
        : QValidator(&edit), FLimit(limit), FBefore(before)
    {
    }
    State validate(QString& input, int&) const override
    {
        return FLimit > 0 && input.size() > FLimit && input.size() > FBefore ? Invalid : Acceptable;
    }

private:
    const int& FLimit;
    const qsizetype& FBefore;
};

} // namespace

void TEdit::SetMaxLength(int value)
{
    FMaxLength = value;
    if (!validator())
        setValidator(new TLengthLimit(*this, FMaxLength, FLength));
}

void TEdit::SetText(const QString& value)
{
    if (value != text())
        setText(value);
    else
        setModified(false); // what the field shows is the program's again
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
