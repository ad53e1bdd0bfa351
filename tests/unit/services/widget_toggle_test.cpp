// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_secure_store.h"
#include "platform/memory_shared_store.h"
#include "platform/sqlite_shared_store.h"
#include "services/settings_service.h"
#include "services/widget_service.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/scripted_peer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

// Exercises what happens when a link on the widget is clicked to complete a task. The callback
// checks the link, the stored sign-in and the link's token; then it sends a PATCH for the task,
// fetches the whole list and has WidgetService rewrite the shared store. A scripted peer plays the
// server and records the requests, so a test can tell a click that was ignored or refused from one
// that acted. The link token lives in the same store as the widget's data.
struct Fixture {
    ScriptedPeer peer;
    MemorySecureStore secrets;
    MemorySharedStore store;
    // Members are initialised in the order they are declared, so store has to stand above
    // settings, and both above widget.
    SettingsService settings{store};
    WidgetService widget{store, settings, [] { return QDate(2025, 3, 4); }};

    void signIn()
    {
        secrets.setValue(kAccessTokenKey, QStringLiteral("acc"));
        secrets.setValue(kRefreshTokenKey, QStringLiteral("ref"));
    }
    void click(const QString& link) { awaitTask(widgetInteractionCallback(QUrl(link), secrets, widget, peer.baseUrl())); }
    void click(const char* link) { click(QString::fromUtf8(link)); }
    // The keys the widget's feed wrote, leaving out the link token.
    [[nodiscard]] QStringList feedKeys() const
    {
        // toggleLink may leave a token in the store, so a test that asks whether the widget's data
        // was written has to leave that key out.
        QStringList keys = store.values().keys();
        keys.removeAll(QString::fromLatin1(WidgetService::linkTokenKey));
        return keys;
    }
};

} // namespace

TEST(WidgetToggle, LinksThatNameNoUsableTaskDoNothing)
{
    Fixture f;
    f.signIn();
    LogCapture log;
    // In turn: another host, no id, an empty id, letters, a negative number and a wrong parameter
    // name. None has a token either, yet no refusal is logged, so the task id is checked before
    // the token.
    for (const char* link : {"orvel://open?id=4", "orvel://toggle", "orvel://toggle?id=", "orvel://toggle?id=abc",
                             "orvel://toggle?id=-1", "orvel://toggle?item=4"}) {
        f.click(link);
    }
    awaitTask(widgetInteractionCallback(std::nullopt, f.secrets, f.widget, f.peer.baseUrl()));

    EXPECT_TRUE(f.peer.requests().isEmpty());
    EXPECT_TRUE(f.store.values().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(WidgetToggle, SignedOutDoesNothing)
{
    Fixture f;
    // An access token without a refresh token does not count as signed in. The link itself is
    // valid, so it is not what stops the click.
    f.secrets.setValue(kAccessTokenKey, QStringLiteral("acc"));
    f.click(f.widget.toggleLink(42));
    EXPECT_TRUE(f.peer.requests().isEmpty());
}

TEST(WidgetToggle, CompletesTheTaskAndRewritesTheWidgetFromAllTasks)
{
    Fixture f;
    f.signIn();
    f.peer.enqueue("/api/todos/42/", CannedResponse::json(200, R"({"id":42,"title":"Pay rent","completed":true})"));
    f.peer.enqueue("/api/todos/", CannedResponse::json(200, R"([{"id":42,"title":"Pay rent","completed":true},
                                                               {"id":43,"title":"Call mum","category":9}])"));

    // Any scheme will do; only the host says what the link wants.
    const QString link = f.widget.toggleLink(42);
    // Keeps everything from the colon on, host, id and token included, and puts another scheme in
    // front of it.
    f.click(QStringLiteral("whatever") + link.mid(link.indexOf(QLatin1Char(':'))));

    ASSERT_EQ(f.peer.requests().size(), 2);
    EXPECT_EQ(f.peer.requests()[0].method, "PATCH");
    EXPECT_EQ(f.peer.requests()[0].target, "/api/todos/42/");
    EXPECT_EQ(f.peer.requests()[0].body, R"({"completed":true})");
    EXPECT_EQ(f.peer.requests()[0].header("Authorization"), "Bearer acc");
    EXPECT_EQ(f.peer.requests()[1].method, "GET");
    EXPECT_EQ(f.peer.requests()[1].target, "/api/todos/");
    // The fetched list has 42 completed and 43 open, which gives a count of 1 and "Call mum" in
    // the first slot. The data comes from the second answer, not from the PATCH.
    EXPECT_EQ(f.store.readInteger(QStringLiteral("open_count")), qint64(1));
    EXPECT_EQ(f.store.readText(QStringLiteral("group_0_item_0_title")), QStringLiteral("Call mum"));
    EXPECT_EQ(f.store.redrawCount(), 1);
}

TEST(WidgetToggle, ARefusalIsLoggedAndTheWidgetKeepsItsData)
{
    Fixture f;
    f.signIn();
    f.peer.enqueue("/api/todos/42/", CannedResponse::json(404, R"({"detail":"Not found."})"));
    LogCapture log;

    f.click(f.widget.toggleLink(42));

    // The reason in the log is the "detail" text of the server's answer. After a refusal the list
    // is not fetched, hence a single request.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Widget toggle failed: Not found.")});
    EXPECT_EQ(f.peer.requests().size(), 1);
    EXPECT_TRUE(f.feedKeys().isEmpty());
}

TEST(WidgetToggle, OnlyALinkWithThisWidgetSessionsTokenActs)
{
    Fixture f;
    f.signIn();
    const QString earlier = f.widget.toggleLink(42);
    // Starting a new session replaces the token, so a link made before it stops working.
    f.widget.startLinkSession();
    const QString current = f.widget.toggleLink(42);
    ASSERT_NE(earlier, current);
    const QString token = QUrlQuery(QUrl(current)).queryItemValue(QStringLiteral("token"));
    ASSERT_GE(token.size(), 40);

    const QString refused[] = {
        QStringLiteral("orvel://toggle?id=42"),
        QStringLiteral("orvel://toggle?id=42&token="),
        QStringLiteral("orvel://toggle?id=42&token=guess"),
        QStringLiteral("orvel://toggle?id=42&token=") + token.left(token.size() - 1) + QLatin1Char('x'),
        earlier,
    };
    for (const QString& link : refused) {
        // A new capture for each link shows that every refusal logs exactly one line of its own.
        LogCapture log;
        f.click(link);
        EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Widget toggle refused: the link did not come from the widget")})
            << link.toStdString();
    }
    EXPECT_TRUE(f.peer.requests().isEmpty());
    EXPECT_TRUE(f.feedKeys().isEmpty());

    f.peer.enqueue("/api/todos/42/", CannedResponse::json(200, R"({"id":42,"title":"Pay rent","completed":true})"));
    f.peer.enqueue("/api/todos/", CannedResponse::json(200, R"([{"id":42,"title":"Pay rent","completed":true}])"));
    // The refused attempts have not used up or changed the token: the current link still works
    // after them.
    f.click(current);
    ASSERT_EQ(f.peer.requests().size(), 2);
    EXPECT_EQ(f.peer.requests()[0].target, "/api/todos/42/");
}

TEST(WidgetToggle, WithNoSessionKeptEveryLinkIsRefused)
{
    Fixture f;
    f.signIn();
    LogCapture log;
    // Neither toggleLink nor startLinkSession has run, so there is no token to compare with. The
    // link is refused, and the refusal does not create one.
    f.click("orvel://toggle?id=42&token=anything");
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Widget toggle refused: the link did not come from the widget")});
    EXPECT_TRUE(f.peer.requests().isEmpty());
    EXPECT_TRUE(f.store.values().isEmpty());
}

TEST(WidgetToggle, TheTokenIsKeptInAStoreOnlyItsOwnerReads)
{
    // Declared first and so destroyed last: the directory is removed after the store that has its
    // file in there is gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("shared.sqlite3"));
    SqliteSharedStore store(path);
    SettingsService settings{store};
    WidgetService widget{store, settings};
    const QString token = widget.startLinkSession();
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(store.readText(QString::fromLatin1(WidgetService::linkTokenKey)), token);
    EXPECT_TRUE(widget.isLinkToken(token));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Masking with the group and other bits has to leave nothing, so only the owner may read or
    // write the file that holds the token.
    EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions());
}
