// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QCoro/QCoroTask>

#include <QString>

namespace orvel {

class NotificationService;
class SecureStore;
class WidgetService;

// Registers the session agent that runs the background entry, and starts it for this session
// unless one runs; every later reminder sync of this process starts it again if it has gone.
// A failure is logged as "Background refresh unavailable: " and the error; the application
// runs without.
void _initBackgroundRefresh();

// The lock the running agent of this session holds.
[[nodiscard]] QString agentLockPath();
// Starts `program --agent`, detached, unless a process holds the lock at lockPath; true when it
// started one.
bool startSessionAgent(const QString& program, const QString& lockPath);

// The background entry: one refresh of the widget feed and the reminders from the service,
// over the keyring and the shared instances. Always reports success.
QCoro::Task<bool> callbackDispatcher();

// One background run over the given token store and feeds, with a client of its own on
// apiBase (AppConfig::apiBase() when empty): nothing at all without both stored tokens;
// otherwise the whole task list goes to the widget feed, then to the reminders. Every
// failure is swallowed, so that the scheduler never retries, and the run reports success.
QCoro::Task<bool> backgroundRefresh(SecureStore& secrets, WidgetService& widget,
                                    NotificationService& notifications, QString apiBase = {});

// Runs the session agent until the session ends: the background entry now and then every 5
// minutes while someone is signed in (every 15 while nobody is), skipping runs while the
// network is known to be down. ORVEL_AGENT_REFRESH_MS sets another period and
// ORVEL_AGENT_CLOCK_OFFSET_MS runs the agent's clock ahead, for tests that cannot wait.
int runAgent();

} // namespace orvel
