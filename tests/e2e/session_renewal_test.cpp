// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Renewing the session against an orvel-server that takes each refresh token only once: calls
// that meet a 401 together share one renewal, and only a refusal ends the session.
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "services/network_error.h"
#include "services/todo_service.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/fault_proxy.h"
#include "support/server_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

const QDateTime kNow(QDate(2025, 3, 5), QTime(8, 0));
const QString kRenewal = QStringLiteral("/api/auth/token/refresh/");

class SessionRenewal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.available())
            GTEST_SKIP() << server.error().toStdString();
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        proxy = std::make_unique<FaultProxy>(server.baseUrl());
        kim = std::make_unique<AppState>(proxy->baseUrl(), kNow);
        awaitTask(kim->auth.registerUser(QStringLiteral("kim@example.com"), QStringLiteral("kim"),
                                         QStringLiteral("Kim"), QStringLiteral("correct horse battery")));
        refresh = kim->api.refreshToken().value_or(QString());
        // An access token the service does not take: the next calls all meet a 401.
        awaitTask(kim->api.saveTokens(QStringLiteral("expired-access-token"), std::nullopt));
        proxy->clearRequests();
    }

    // The strict service: a rotated refresh token renews nothing, not even a moment later.
    ServerFixture server{{QStringLiteral("--refresh-grace"), QStringLiteral("0")}};
    std::unique_ptr<FaultProxy> proxy;
    std::unique_ptr<AppState> kim;
    QString refresh;
};

TEST_F(SessionRenewal, ThreeCallsThatMeetA401TogetherShareOneRenewalAndAllSucceed)
{
    QSignalSpy ended(&kim->api, &ApiClient::sessionEnded);
    TodoService todos(kim->api);
    AuthService auth(kim->api);
    NewTodo first;
    first.title = QStringLiteral("Water the plants");

    // All three are on their way before any answer is read.
    QCoro::Task<QList<Todo>> list = todos.fetchTodos();
    QCoro::Task<QList<Category>> groups = todos.fetchCategories();
    QCoro::Task<User> me = auth.me();
    EXPECT_NO_THROW(awaitTask(std::move(list)));
    EXPECT_NO_THROW(awaitTask(std::move(groups)));
    EXPECT_EQ(awaitTask(std::move(me)).username, QStringLiteral("kim"));

    EXPECT_EQ(proxy->count("POST", kRenewal), 1);
    EXPECT_EQ(ended.count(), 0);
    ASSERT_TRUE(kim->api.refreshToken().has_value());
    EXPECT_NE(*kim->api.refreshToken(), refresh);
    EXPECT_EQ(kim->secrets.value(kRefreshTokenKey), kim->api.refreshToken());
    // The fresh tokens go on working.
    EXPECT_NO_THROW(awaitTask(todos.createTodo(first)));
}

TEST_F(SessionRenewal, ARenewalThatCannotReachTheServiceKeepsTheTokens)
{
    QSignalSpy ended(&kim->api, &ApiClient::sessionEnded);
    proxy->on("POST", kRenewal, Fault::of(Fault::Kind::refuse));
    TodoService todos(kim->api);
    EXPECT_THROW(awaitTask(todos.fetchTodos()), NetworkError);
    EXPECT_EQ(kim->api.refreshToken(), std::optional<QString>(refresh));
    EXPECT_EQ(kim->secrets.value(kRefreshTokenKey), std::optional<QString>(refresh));
    EXPECT_FALSE(kim->api.sessionExpired());
    EXPECT_EQ(ended.count(), 0);

    // Back on the line, the same tokens renew.
    EXPECT_NO_THROW(awaitTask(todos.fetchTodos()));
}

TEST_F(SessionRenewal, ARefusedRenewalEndsTheSessionAndEveryCallSaysSo)
{
    QSignalSpy ended(&kim->api, &ApiClient::sessionEnded);
    awaitTask(kim->api.saveTokens(QStringLiteral("expired-access-token"), QStringLiteral("unknown-refresh")));
    TodoService todos(kim->api);
    for (int call = 0; call < 2; ++call) {
        try {
            awaitTask(todos.fetchTodos());
            ADD_FAILURE() << "the call went through";
        } catch (const ApiException& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Your session expired. Please log in again."));
        }
    }
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(kim->api.sessionExpired());
    EXPECT_FALSE(kim->api.refreshToken().has_value());
    EXPECT_FALSE(kim->secrets.value(kRefreshTokenKey).has_value());
}

} // namespace
