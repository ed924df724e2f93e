#include "toolkit/Log.h"

namespace tw {

// Critical as the threshold: debug, info and warning messages stay off unless QT_LOGGING_RULES enables them.
Q_LOGGING_CATEGORY(lcPlatform, "tintwise.platform", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcFiles, "tintwise.files", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcPortal, "tintwise.portal", QtCriticalMsg)
Q_LOGGING_CATEGORY(lcSampling, "tintwise.sampling", QtCriticalMsg)

} // namespace tw
