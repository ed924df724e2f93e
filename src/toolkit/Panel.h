#pragma once
// A borderless container; optionally with a one-pixel etched line along its bottom edge.
#include <QWidget>

namespace tw {

class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr) : QWidget(parent) {}
    void SetBottomLine(bool value)
    {
        FBottomLine = value;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    bool FBottomLine = false;
};

} // namespace tw
