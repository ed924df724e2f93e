#include "pickers/SliderScale.h"

#include "toolkit/Numbers.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tw {

int TSliderScale::OffsetOfValue(int V, int S) const
{
    const double perValue = double(S - 12) / Range;
    const int steps = Reversed ? Range - V : V;
    const auto offset = Round(perValue * steps);
    return static_cast<int>(std::max<std::int64_t>(std::min<std::int64_t>(offset, S - 7), 0));
}

int TSliderScale::ValueOfOffset(int P, int S) const
{
    const double perValue = double(S - 12) / Range;
    // A control exactly 12 long has no scale at all; position 0 then means the start of the range
    // rather than 0/0. Any other quotient is finite or an infinity that the clamp below settles.
    const double steps = P == 0 ? 0.0 : P / perValue;
    double v = Reversed ? Range - steps : steps;
    v = std::clamp(v, 0.0, double(Range));
    return static_cast<int>(Round(v));
}

std::optional<int> TSliderScale::StepTarget(TTrackBarAction Action, int Current, int Increment) const
{
    using enum TTrackBarAction;
    // Saturate rather than overflow: the setter clamps to the range anyway.
    const auto step = [&](std::int64_t delta) {
        return static_cast<int>(std::clamp<std::int64_t>(Current + delta, INT_MIN, INT_MAX));
    };
    // Toward the start of the strip (left or top) and toward its end.
    const int startValue = Reversed ? Range : 0;
    const int endValue = Reversed ? 0 : Range;
    const std::int64_t towardEnd = Reversed ? -std::int64_t(Increment) : Increment;
    switch (Action) {
    case taWheelUp: return step(Increment);
    case taWheelDown: return step(-std::int64_t(Increment));
    case taUp:
    case taLeft: return step(-towardEnd);
    case taDown:
    case taRight: return step(towardEnd);
    case taCtrlUp:
    case taCtrlLeft: return startValue;
    case taCtrlDown:
    case taCtrlRight: return endValue;
    default: return std::nullopt;
    }
}

} // namespace tw
