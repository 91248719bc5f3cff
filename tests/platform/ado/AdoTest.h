#pragma once
// Small helpers of the database component tests.
#include "platform/ado/ADO.h"
#include <functional>
#include <optional>

// Runs one batch through a command, as the script runner does.
inline void execute(platform::TADOConnection& con, const QString& sql, int timeout = 0)
{
    platform::TADOCommand cmd;
    cmd.Connection = &con;
    cmd.CommandTimeout = timeout;
    cmd.CommandText = sql;
    cmd.Execute();
}

// The database error an action raises; none when it succeeds.
inline std::optional<platform::EDatabaseError> failureOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const platform::EDatabaseError& e) {
        return e;
    }
    return std::nullopt;
}

inline QString errorOf(const std::function<void()>& action)
{
    const auto failure = failureOf(action);
    return failure ? failure->Message() : QStringLiteral("<no error>");
}
