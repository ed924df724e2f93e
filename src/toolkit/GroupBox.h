#pragma once
// A framed box with a caption in its top edge. Children sit at coordinates relative to the box's own
// top-left corner; ClientRect() is the area left for aligned children inside frame and caption.
#include <QWidget>

namespace tw {

class TGroupBox : public QWidget {
    Q_OBJECT
public:
    explicit TGroupBox(QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    // Inside the frame, below the caption line: 2 pixels at the sides and bottom, 15 at the top.
    QRect ClientRect() const;
    static constexpr int CaptionInset = 15;
    // Where the caption is drawn: one pixel above the box's top, so that a box collapsed to 11 pixels
    // still shows the caption's descenders.
    QRect CaptionRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString FCaption;
    int FTag = 0;
};

} // namespace tw
