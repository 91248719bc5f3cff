#include "platform/Logging.h"

namespace platform {

// Critical is the least that Qt lets a category show by default; nothing here logs at that level.
Q_LOGGING_CATEGORY(lcStorage, "orn.storage", QtCriticalMsg)

} // namespace platform
