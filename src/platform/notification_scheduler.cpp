// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/notification_scheduler.h"

namespace orvel {

NotificationError::NotificationError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString NotificationError::message() const
{
    return QString::fromUtf8(what());
}

} // namespace orvel
