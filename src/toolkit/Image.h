#pragma once
// A small picture that reacts to clicks (the panels' toggle buttons).
#include "toolkit/Events.h"

#include <QPixmap>
#include <QWidget>

namespace tw {

class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);

    const QPixmap& Picture() const { return FPicture; }
    void SetPicture(const QPixmap& value);
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }

    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QPixmap FPicture;
    int FTag = 0;
};

} // namespace tw
