#pragma once
// What every dragging picker does with the pointer: confines it to the control while the button is held,
// and shows a hint that follows it.
#include "toolkit/Events.h"
#include "toolkit/Pointer.h"

#include <QWidget>

namespace tw {

// The pointer a control confines while dragging, given by its owner (none: not confined), and the
// confinement under way. Released when the control goes, so the pointer is never left locked inside a
// control that no longer exists.
class TDragConfinement {
public:
    TDragConfinement() = default;
    ~TDragConfinement() { Release(); }
    TDragConfinement(const TDragConfinement&) = delete;
    TDragConfinement& operator=(const TDragConfinement&) = delete;

    TPointer* Pointer() const { return FPointer; }
    // A new pointer first lets go of what the old one confined.
    void SetPointer(TPointer* value)
    {
        if (value == FPointer)
            return;
        Release();
        FPointer = value;
    }
    // To the control's client area as it stands on the screen now, in the screen's device pixels.
    void Confine(const QWidget& Control)
    {
        if (FPointer)
            FClip.Confine(FPointer,
                          FPointer->DeviceRect(QRect(Control.mapToGlobal(QPoint(0, 0)), Control.size())));
    }
    void Release() { FClip.Release(); }

private:
    TPointer* FPointer = nullptr;
    TPointerClip FClip;
};

// Asked for again while the pointer rests, so the hint text follows what is under it.
inline void FollowPointer(THintInfo& Info)
{
    Info.ReshowTimeout = 1;
    Info.HideTimeout = 5000;
}

} // namespace tw
