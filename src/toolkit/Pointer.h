#pragma once
// The pointer services a control may need (dragging confines the pointer to the control). The platform
// layer implements them; controls receive them from their owner, so no control reaches the screen itself.
#include <QPoint>
#include <QRect>

namespace tw {

class TPointer {
public:
    virtual ~TPointer() = default;
    virtual QPoint CursorPos() = 0;
    virtual void SetCursorPos(QPoint p) = 0;
    // Keep the pointer inside a screen rectangle until ReleaseCursor.
    virtual void ClipCursor(const QRect& screenRect) = 0;
    virtual void ReleaseCursor() = 0;
};

} // namespace tw
