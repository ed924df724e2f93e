#pragma once
// A line of text, opaque (its Color is its background) or transparent. Setters ignore unchanged values.
#include "toolkit/Color.h"
#include "toolkit/Events.h"

#include <QWidget>

namespace tw {

class TLabel : public QWidget {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    void SetAlignment(Qt::Alignment value);
    Qt::Alignment Alignment() const { return FAlignment; }
    // Where the caption is laid out: the label's rectangle, moved down just enough that a label standing
    // partly above its parent's top edge still shows its letters whole.
    QRect TextRect() const;
    // A left click on the label; fired only when assigned.
    TNotifyEvent OnClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString FCaption;
    TColor FColor = clBtnFace;
    TColor FFontColor = clBlack;
    bool FTransparent = true;
    Qt::Alignment FAlignment = Qt::AlignLeft | Qt::AlignTop;
};

} // namespace tw
