// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/memory_notification_scheduler.h"
#include "platform/memory_secure_store.h"
#include "platform/memory_shared_store.h"
#include "providers/auth_provider.h"
#include "providers/settings_provider.h"
#include "providers/todo_provider.h"
#include "services/api_client.h"
#include "services/notification_service.h"
#include "services/settings_service.h"
#include "services/widget_service.h"
#include "widgets/app_context.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QStringList>

namespace orvel {

// A service that answers from canned JSON and never opens a socket: gallery pages and widget
// tests render signed-in screens from it. Paths are those below /api, query included.
class FixtureNetwork : public QNetworkAccessManager {
    Q_OBJECT

public:
    using QNetworkAccessManager::QNetworkAccessManager;

    // Answers requests of method whose path starts with prefix. The newest matching rule wins;
    // a request that no rule matches gets 404 with a "detail".
    void answer(const QByteArray& method, const QString& prefix, QByteArray body, int status = 200);
    // Requests matching method and prefix stay unanswered until release(): busy states.
    void hold(const QByteArray& method, const QString& prefix);
    void release();

    // Every request seen, oldest first, as "GET /todos/?category=3", and the bodies sent.
    [[nodiscard]] const QStringList& requests() const { return m_requests; }
    [[nodiscard]] const QList<QByteArray>& bodies() const { return m_bodies; }
    void clearRequests();

protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData) override;

private:
    struct Rule {
        QByteArray method;
        QString prefix;
        QByteArray body;
        int status = 200;
    };
    struct Held {
        QByteArray method;
        QString prefix;
    };

    QList<Rule> m_rules;
    QList<Held> m_held;
    QList<QPointer<QNetworkReply>> m_waiting;
    QStringList m_requests;
    QList<QByteArray> m_bodies;
};

// The signed-in application state over a FixtureNetwork, wired as main() wires it but with
// in-memory platform stores. signIn() loads the demo account: its groups (own, shared with
// edit and view-only access), tasks that are late, due today, done, shared and read-only,
// two calendar events and no invitations. Dates are relative to now.
class FixtureSession : public QObject {
    Q_OBJECT

public:
    explicit FixtureSession(QObject* owner = nullptr, QDateTime pinnedNow = QDateTime::currentDateTime());

    // The ways of the context open the real pages over the widget given to them.
    [[nodiscard]] AppContext app();

    // Replace the canned answers of the service (JSON as the service sends it).
    void serveUser(QByteArray json);
    void serveTasks(QByteArray json);
    void serveGroups(QByteArray json);
    void serveInvitations(QByteArray json);
    void serveEvents(QByteArray json);

    // Stores tokens, loads the user and then everything reload() loads; returns when done.
    void signIn();
    // Runs the task store's load(), loadCollapsedGroups() and loadEvents() to the end.
    void reload();

    [[nodiscard]] static QByteArray demoUser();
    [[nodiscard]] static QByteArray demoGroups();
    [[nodiscard]] static QByteArray demoTasks(const QDateTime& at);
    // The calendar answer: {"events": [...]}.
    [[nodiscard]] static QByteArray demoEvents(const QDateTime& at);
    // Two invitations, one to edit a group and one to view a task.
    [[nodiscard]] static QByteArray demoInvitations();

    QDateTime now;
    FixtureNetwork http;
    MemorySecureStore secrets;
    ApiClient api;
    MemorySharedStore shared;
    SettingsService settingsService{shared};
    MemoryNotificationScheduler scheduler;
    NotificationService notifications;
    WidgetService widget;
    TodoProvider todos;
    AuthProvider auth;
    SettingsProvider settings;
};

} // namespace orvel
