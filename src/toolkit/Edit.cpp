#include "toolkit/Edit.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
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
    if (OnExit)
        OnExit(this);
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
    if (value == text()) {
        setModified(false); // what the field shows is the program's again
        return;
    }
    // A field in use, or read by assistive technology, takes the text at once.
    if (hasFocus() || QAccessible::isActive()) {
        FDeferred = false;
        setText(value);
        return;
    }
    FShown = value;
    FDeferred = true;
    setModified(false);
    update();
}

void TEdit::selectAll()
{
    Commit();
    QLineEdit::selectAll();
}

void TEdit::Commit()
{
    if (FDeferred) {
        FDeferred = false;
        setText(FShown);
    }
}

bool TEdit::event(QEvent* e)
{
    // Events that only show, place or restyle the field leave the text deferred; any other (the focus, a
    // key, the mouse, input methods, a context menu, dragging) needs the line edit to hold it.
    switch (e->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::ToolTip:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ParentChange:
    case QEvent::ParentAboutToChange:
    case QEvent::ZOrderChange:
    case QEvent::LayoutRequest:
    case QEvent::Timer:
    case QEvent::MetaCall:
    case QEvent::DeferredDelete: break;
    default: Commit();
    }
    return QLineEdit::event(e);
}

void TEdit::paintEvent(QPaintEvent* e)
{
    if (FDeferred && PaintDeferred())
        return;
    Commit();
    QLineEdit::paintEvent(e);
}

bool TEdit::PaintDeferred()
{
    // Without the focus the field shows no caret and no selection: it is its panel and its text. The
    // panel is drawn once and kept; the text is laid out and drawn where the line edit puts it.
    const QWidget* parent = parentWidget();
    if (!parent || echoMode() != Normal || !inputMask().isEmpty() || FShown.isEmpty() ||
        (alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft || layoutDirection() != Qt::LeftToRight)
        return false;
    QTextLayout layout(FShown, font());
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    layout.endLayout();

    // The line edit's contents, less a margin of 2 each side, with the text line centred on the font.
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this) - textMargins();
    const QFontMetrics fm = fontMetrics();
    constexpr int horizontalMargin = 2;
    const QRect line(r.x() + horizontalMargin, r.y() + (r.height() - fm.height() + 1) / 2,
                     r.width() - 2 * horizontalMargin, fm.height());
    // A text wider than the field scrolls with the caret: that is the line edit's to paint.
    if (qRound(textLine.naturalTextWidth()) + 1 > line.width())
        return false;

    const QColor under = parent->palette().color(parent->backgroundRole());
    const TPanelKey key{size(), int(panel.state), palette().cacheKey(), under.rgba(), devicePixelRatio()};
    if (FPanel.isNull() || FPanelKey != key) {
        FPanel = QPixmap((QSizeF(size()) * key.Dpr).toSize());
        FPanel.setDevicePixelRatio(key.Dpr);
        FPanel.fill(under);
        QPainter p(&FPanel);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, this);
        FPanelKey = key;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, FPanel);
    p.setClipRect(r);
    p.setPen(palette().color(QPalette::Text));
    // The line edit stands its text line on the line's rounded ascent.
    textLine.draw(&p, QPointF(line.x(), line.y() - (qRound(textLine.ascent()) - fm.ascent())));
    return true;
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
