#pragma once
// The status bar: one panel of a fixed width with centred text; the whole bar is clickable.
#include "toolkit/Events.h"

#include <QWidget>

namespace tw {

class TStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    void SetPanel(const QString& text, int width);
    QString PanelText() const { return FText; }

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString FText;
    int FPanelWidth = 100;
};

} // namespace tw
