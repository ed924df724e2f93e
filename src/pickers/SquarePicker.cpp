/*
 * Reduces arrow keys to marker steps and handles the hint and the release of the pointer for a
 * square picker. KeyDown calls the subclass's StepMarker, and DoHintShow asks HasHint before
 * HintText.
 */
#include "pickers/SquarePicker.h"

namespace tw {

TSquarePicker::TSquarePicker(QWidget* parent) : TCustomControl(parent)
{
    // The hint follows the colour under the pointer, so every move is wanted.
    setMouseTracking(true);
}

void TSquarePicker::KeyDown(std::uint16_t& Key, TShiftState Shift)
{
    const int step = (Shift & ssCtrl) ? 10 : 1;
    switch (Key) {
    case VK_LEFT: StepMarker(-step, 0); break;
    case VK_UP: StepMarker(0, -step); break;
    case VK_RIGHT: StepMarker(step, 0); break;
    case VK_DOWN: StepMarker(0, step); break;
    default: break;
    }
    TCustomControl::KeyDown(Key, Shift);
}

bool TSquarePicker::WantsKey(std::uint16_t Key, TShiftState Shift) const
{
    // Claims the same four keys that KeyDown turns into steps; the two lists must stay equal.
    if (Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN)
        return true;
    return TCustomControl::WantsKey(Key, Shift);
}

bool TSquarePicker::DoHintShow(THintInfo& Info)
{
    if (!HasHint())
        return TCustomControl::DoHintShow(Info);
    if (!ShowHint())
        return false;
    // Reached only when the subclass has something to tell and hints are switched on.
    FollowPointer(Info);
    Info.HintStr = HintText();
    return true;
}

void TSquarePicker::hideEvent(QHideEvent* e)
{
    ReleasePointer();
    TCustomControl::hideEvent(e);
}

} // namespace tw
