// Window-level keys: F1..F16 select chips, Ctrl+G grabs, Ctrl+P picks from a still image, Ctrl+B takes the
// current chip as the contrast background, and arrows that the focused control does not use nudge the
// pointer by one screen pixel.
#include "app/MainForm.h"

#include "magnifier/Magnifier.h"
#include "persistence/TintwiseOptions.h"
#include "platform/Platform.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

namespace tw {

void TfrmMain::FormKeyDown(std::uint16_t& Key, TShiftState Shift)
{
    if (!IsOwnWindowActive())
        return;
    // Shift+F10 on the focused magnifier is its menu (as the Menu key is), not chip 10.
    if (Key == VK_F1 + 9 && (Shift & ssShift) && QApplication::focusWidget() == pntMagnify) {
        PopupSimulationMenu(pntMagnify->rect().center());
        return;
    }
    if (Key >= VK_F1 && Key <= VK_F16)
        SelectChip(Key - 111);
    if ((Shift & ssCtrl) && Key == 'G') {
        ToggleGrab();
        UpdateColorReadout(true);
    }
    if ((Shift & ssCtrl) && Key == 'V')
        PasteColor();
    if ((Shift & ssCtrl) && Key == 'P')
        StartPick();
    if ((Shift & ssCtrl) && Key == 'L')
        ToggleScreenShare();
    if ((Shift & ssCtrl) && Key == 'B')
        UseChipAsBackground();
}

void TfrmMain::RegisterPickShortcut()
{
    if (Options->PickShortcut.isEmpty())
        return;
    const QKeySequence key(Options->PickShortcut, QKeySequence::PortableText);
    // The window is still being built: a message waits until the event loop runs.
    const auto tell = [this](const QString& why) {
        QTimer::singleShot(0, this, [this, why] {
            if (MessageDialog)
                MessageDialog(why);
        });
    };
    QString why;
    if (key.count() == 1 && key[0].key() != Qt::Key_unknown &&
        FPlatform.SetGlobalShortcut(
            key, [this] { StartPick(); }, tell, why)) {
        FPickShortcutHeld = true;
        return;
    }
    if (why.isEmpty())
        why = QStringLiteral("\"%1\" in the PickShortcut section of Tintwise.ini is not a key.")
                  .arg(Options->PickShortcut);
    tell(why);
}

void TfrmMain::HandleDialogKey(std::uint16_t Key, TShiftState Shift)
{
    if (!IsOwnWindowActive())
        return;
    const QPoint p = FPlatform.CursorPos();
    switch (Key) {
    case VK_LEFT: FPlatform.SetCursorPos(QPoint(p.x() - 1, p.y())); break;
    case VK_UP: FPlatform.SetCursorPos(QPoint(p.x(), p.y() - 1)); break;
    case VK_RIGHT: FPlatform.SetCursorPos(QPoint(p.x() + 1, p.y())); break;
    case VK_DOWN: FPlatform.SetCursorPos(QPoint(p.x(), p.y() + 1)); break;
    default: return;
    }
    WakeSampling();
    if (Shift & ssAlt)
        return;
    // The focus moves to the next (right, down) or previous (left, up) sibling of the focused control,
    // tab stop or not, wrapping round.
    QWidget* focused = QApplication::focusWidget();
    if (!focused || focused->window() != this || !focused->parentWidget())
        return;
    std::vector<QWidget*> siblings;
    for (QObject* o : focused->parentWidget()->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w &&
            (w == focused || (w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(this) && w->isEnabled())))
            siblings.push_back(w);
    }
    const auto it = std::find(siblings.begin(), siblings.end(), focused);
    if (it == siblings.end() || siblings.size() < 2)
        return;
    const bool forward = Key == VK_RIGHT || Key == VK_DOWN;
    const size_t i = size_t(it - siblings.begin());
    const size_t next = forward ? (i + 1) % siblings.size() : (i + siblings.size() - 1) % siblings.size();
    siblings[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// The window's own controls, and those of its own pop-ups (a dropped-down list), which are separate
// windows owned by one of its controls.
bool TfrmMain::IsOwnWidget(const QWidget* w) const
{
    const QWidget* top = w->window();
    while (top != this && top->windowType() == Qt::Popup && top->parentWidget())
        top = top->parentWidget()->window();
    return top == this;
}

// Key preview: the window sees every key pressed in it before the focused control does, and leaves the
// key to that control afterwards.
bool TfrmMain::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // A key travels up the parents of the focused control; preview it once, at its first receiver.
        // While a pop-up is open, keys go to it (as Qt delivers them) and not to the focused control.
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        if (QWidget* popup = QApplication::activePopupWidget())
            first = popup->focusWidget() ? popup->focusWidget() : popup;
        if (w && w == first && IsOwnWidget(w)) {
            auto* ke = static_cast<QKeyEvent*>(e);
            std::uint16_t key = VirtualKeyFromQt(ke->key());
            if (key != 0)
                FormKeyDown(key, ShiftStateOf(*ke));
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Keys that reach the window itself were not used by the focused control: navigation keys go to the
// dialog-key handling.
void TfrmMain::keyPressEvent(QKeyEvent* e)
{
    const std::uint16_t key = VirtualKeyFromQt(e->key());
    if (key >= VK_LEFT && key <= VK_DOWN) {
        HandleDialogKey(key, ShiftStateOf(*e));
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace tw
