// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/memory_notification_scheduler.h"
#include "platform/memory_secure_store.h"
#include "platform/memory_shared_store.h"
#include "providers/auth_provider.h"
#include "providers/todo_provider.h"
#include "services/api_client.h"
#include "services/notification_service.h"
#include "services/settings_service.h"
#include "services/widget_service.h"

#include <QDateTime>
#include <QNetworkAccessManager>

namespace orvel::test {

// The application's state wired to in-memory platform stores and a service at apiBase,
// with the clock pinned to now: what the app builds in main, minus the desktop.
struct AppState {
    AppState(const QString& apiBase, QDateTime pinnedNow)
        : now(std::move(pinnedNow))
        , api(http, secrets, apiBase)
        , notifications(scheduler, settings, [this] { return now; })
        , widget(store, settings, [this] { return now.date(); })
        , todos(api, notifications, widget, settings, [this] { return now.date(); })
        , auth(api)
    {
        todos.setClock([this] { return now; });
    }

    void storeTokens(const QString& access, const QString& refresh)
    {
        secrets.setValue(kAccessTokenKey, access);
        secrets.setValue(kRefreshTokenKey, refresh);
    }

    QDateTime now;
    QNetworkAccessManager http;
    MemorySecureStore secrets;
    ApiClient api;
    MemorySharedStore store;
    SettingsService settings{store};
    MemoryNotificationScheduler scheduler;
    NotificationService notifications;
    WidgetService widget;
    TodoProvider todos;
    AuthProvider auth;
};

} // namespace orvel::test
