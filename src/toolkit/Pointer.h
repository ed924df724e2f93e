#pragma once
// The pointer services a control may need (dragging confines the pointer to the control). The platform
// layer implements them; controls receive them from their owner, so no control reaches the screen itself.
#include <QPoint>
#include <QRect>
#include <utility>

namespace tw {

class TPointer {
public:
    virtual ~TPointer() = default;
    virtual QPoint CursorPos() = 0;
    virtual void SetCursorPos(QPoint p) = 0;
    // Keep the pointer inside a screen rectangle until ReleaseCursor.
    virtual void ClipCursor(const QRect& screenRect) = 0;
    virtual void ReleaseCursor() = 0;
    // The pointer's own coordinates are the screen's device pixels; a widget's global ones are Qt's
    // logical pixels, which differ on a scaled desktop. Where a widget rectangle lies in device pixels.
    virtual QRect DeviceRect(const QRect& logical) { return logical; }
};

// A control's confinement of the pointer while its button is held: released once, and to the pointer
// that confined it.
class TPointerClip {
public:
    void Confine(TPointer* pointer, const QRect& screenRect)
    {
        if (!pointer)
            return;
        FConfinedBy = pointer;
        pointer->ClipCursor(screenRect);
    }
    void Release()
    {
        if (TPointer* pointer = std::exchange(FConfinedBy, nullptr))
            pointer->ReleaseCursor();
    }

private:
    TPointer* FConfinedBy = nullptr;
};

} // namespace tw
