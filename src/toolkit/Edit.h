#pragma once
// A one-line edit field. SetText ignores the text the field already holds, so the readout may write every
// tick without moving the caret or repainting. A field without the focus takes a new text in only when
// something needs its line edit (the focus, a key, a selection): until then it paints the text itself,
// which costs the readout a fraction of the line edit's own work.
#include "toolkit/Events.h"

#include <QLineEdit>
#include <QPixmap>

namespace tw {

class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& value);
    // The text the field shows. (These hide the line edit's own, which may not have taken it in yet.)
    QString text() const { return FDeferred ? FShown : QLineEdit::text(); }
    void selectAll();
    // The most characters the user may type; the program itself may write longer texts.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value);
    void SetTabStop(bool value) { setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus); }

    TKeyEvent OnKeyUp;
    // The field has lost the keyboard focus.
    TNotifyEvent OnExit;

private:
    void ShowSelection(bool show);
    // Gives the line edit the text it has not taken in yet.
    void Commit();
    // Paints the deferred text as the line edit would; false when the field must commit and paint in full.
    bool PaintDeferred();

    QString FShown;
    bool FDeferred = false;
    // The field's empty panel over its parent's background, kept for the size and state it was made for.
    struct TPanelKey {
        QSize Size;
        int State = 0;
        qint64 Palette = 0;
        QRgb Under = 0;
        double Dpr = 1; // made in the device pixels of the field's screen
        bool operator==(const TPanelKey&) const = default;
    };
    QPixmap FPanel;
    TPanelKey FPanelKey;

    int FMaxLength = 0;
    qsizetype FLength = 0; // the text's length before the edit under validation

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

} // namespace tw
