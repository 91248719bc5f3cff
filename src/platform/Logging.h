#pragma once
// The developer log of the settings file and the database layer: Qt's logging
// category "orn.storage", off by default. Switched on with
// QT_LOGGING_RULES="orn.storage*=true" (or "orn.storage.warning=true" for the
// failures alone), it tells each write of a settings file, each connect,
// execute and disconnect, and every failure with the reason the system or the
// server gave beside the German message the user sees.
#include <QLoggingCategory>

namespace platform {

Q_DECLARE_LOGGING_CATEGORY(lcStorage)

} // namespace platform
