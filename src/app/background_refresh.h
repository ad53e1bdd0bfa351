// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QCoro/QCoroTask>

#include <QString>

namespace orvel {

class NotificationService;
class SecureStore;
class WidgetService;

// Registers the session agent that runs the background entry every 15 minutes. A failure is
// logged as "Background refresh unavailable: " and the error; the application runs without.
void _initBackgroundRefresh();

// The background entry: one refresh of the widget feed and the reminders from the service,
// over the keyring and the shared instances. Always reports success.
QCoro::Task<bool> callbackDispatcher();

// One background run over the given token store and feeds, with a client of its own on
// apiBase (AppConfig::apiBase() when empty): nothing at all without both stored tokens;
// otherwise the whole task list goes to the widget feed, then to the reminders. Every
// failure is swallowed, so that the scheduler never retries, and the run reports success.
QCoro::Task<bool> backgroundRefresh(SecureStore& secrets, WidgetService& widget,
                                    NotificationService& notifications, QString apiBase = {});

// Runs the session agent until the session ends: the background entry now and every 15
// minutes after, skipping runs while the network is known to be down.
int runAgent();

} // namespace orvel
