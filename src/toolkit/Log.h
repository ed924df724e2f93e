#pragma once
// What the program swallows on purpose (X errors, refused or kept palette files, desktop-portal answers)
// goes to this category. It is silent by default; QT_LOGGING_RULES="tintwise.*=true" makes a run print it,
// for a bug report.
#include <QLoggingCategory>

namespace tw {

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcFiles)
Q_DECLARE_LOGGING_CATEGORY(lcPortal)
// When the sampling loop rests and what wakes it.
Q_DECLARE_LOGGING_CATEGORY(lcSampling)

} // namespace tw
