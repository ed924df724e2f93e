#pragma once
// A one-line edit field. SetText ignores the text the field already holds, so the readout may write every
// tick without moving the caret or repainting.
#include "toolkit/Events.h"

#include <QLineEdit>

namespace tw {

class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& value);
    // The most characters the user may type; the program itself may write longer texts.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    void SetTabStop(bool value) { setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus); }

    TKeyEvent OnKeyUp;

private:
    void ShowSelection(bool show);

    int FMaxLength = 0;
    qsizetype FLength = 0; // the text's length before the edit under validation

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

} // namespace tw
