#pragma once
// The standard one-line query with OK and Cancel, and a colour dialog offering solid basic colours.
#include "toolkit/Color.h"

#include <QString>
#include <functional>

class QWidget;

namespace tw {

// Returns true and the answer in `value` when the user confirms.
using TInputQuery = std::function<bool(const QString& caption, const QString& prompt, QString& value)>;
bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value);

// Returns true and the chosen colour in `color` when the user confirms.
using TColorQuery = std::function<bool(TColor& color)>;
bool ExecuteColorDialog(QWidget* parent, TColor& color);

} // namespace tw
