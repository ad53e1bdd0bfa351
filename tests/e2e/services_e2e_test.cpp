// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_secure_store.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/auth_service.h"
#include "services/share_service.h"
#include "services/todo_service.h"
#include "support/api_failure.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/server_fixture.h"

#include <QCoro/QCoroTimer>
#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>

using namespace orvel;
using namespace orvel::test;
using namespace std::chrono_literals;

namespace {

// One device: its own HTTP client, token store, API client and services.
struct Device {
    explicit Device(const QString& base)
        : api(http, store, base)
    {
    }

    // The order of these members matters: they are built from top to bottom, the API client takes
    // the HTTP client and the token store, and the services take the API client. Destruction runs
    // the other way, so nothing outlives what it refers to.
    QNetworkAccessManager http;
    MemorySecureStore store;
    ApiClient api;
    AuthService auth{api};
    TodoService todos{api};
    ShareService shares{api};
};

const QString kPassword = QStringLiteral("correct horse battery");

// Each test gets a fixture object and a server of its own, so the tests can all register the same
// names without clashing. Devices made in a test talk to that one server and share nothing else,
// which lets a test play several users or one user on several machines.
class ServicesE2e : public ::testing::Test {
protected:
    // Extra command line arguments for the server. SetUp() asks for them after construction has
    // finished, so an override in a derived fixture takes effect.
    virtual QStringList serverArgs() const { return {}; }

    void SetUp() override
    {
        server = std::make_unique<ServerFixture>(serverArgs());
        // A server that is not available skips the test, while one that is available but did not
        // start fails it. In both cases the test body does not run.
        if (!server->available())
            GTEST_SKIP() << server->error().toStdString();
        ASSERT_TRUE(server->started()) << server->error().toStdString();
    }

    void TearDown() override
    {
        // The server's output is printed for failed tests only. The pointer is checked because
        // TearDown() also runs when SetUp() ended early.
        if (HasFailure() && server)
            std::cerr << "orvel-server wrote:\n" << server->output().toStdString() << std::endl;
    }

    // A new device with a new account on it, signed in.
    std::unique_ptr<Device> signUp(const QString& username, const QString& name)
    {
        auto device = std::make_unique<Device>(server->baseUrl());
        awaitTask(device->auth.registerUser(username + QStringLiteral("@example.com"), name, kPassword, username));
        return device;
    }

    // Gives back a copy, so the result stays valid when the list passed in is a temporary, as it
    // is in most calls. An unknown id gives an empty optional, which callers test or dereference
    // when the task has to be there.
    static std::optional<Todo> findTodo(const QList<Todo>& todos, std::int64_t id)
    {
        const auto it = std::find_if(todos.begin(), todos.end(), [id](const Todo& todo) { return todo.id == id; });
        return it == todos.end() ? std::nullopt : std::optional<Todo>(*it);
    }

    std::unique_ptr<ServerFixture> server;
};

// Two devices use one account: the second logs in with what the first registered, and each sees
// the other's work only through the server.
TEST_F(ServicesE2e, RegisterLogInAndKeepAProfile)
{
    const auto first = signUp(QStringLiteral("kim"), QStringLiteral("Kim Lee"));
    EXPECT_TRUE(first->store.contains(kAccessTokenKey));
    EXPECT_TRUE(first->store.contains(kRefreshTokenKey));

    Device second(server->baseUrl());
    const User loggedIn = awaitTask(second.auth.login(QStringLiteral("kim"), kPassword));
    EXPECT_EQ(loggedIn.email, QStringLiteral("kim@example.com"));
    EXPECT_EQ(loggedIn.username, QStringLiteral("kim"));
    EXPECT_EQ(awaitTask(second.auth.me()).name, QStringLiteral("Kim Lee"));

    const User changed = awaitTask(
        second.auth.updateProfile({.name = QStringLiteral("Kim L."), .showWeekend = true, .weekStartsOn = 7}));
    EXPECT_EQ(changed.name, QStringLiteral("Kim L."));
    EXPECT_EQ(changed.weekStartsOn, 7);
    EXPECT_TRUE(changed.showWeekend);
    // Asked from the first device and compared as a whole, which shows that the change reached the
    // server and is not just the second device's own copy.
    EXPECT_EQ(awaitTask(first->auth.me()), changed);

    awaitTask(second.auth.logout());
    EXPECT_FALSE(second.store.contains(kAccessTokenKey));
    // With its tokens gone the device can no longer ask who it is: the call has to fail with a
    // message.
    EXPECT_FALSE(apiExceptionMessage(second.auth.me()).isEmpty());
}

TEST_F(ServicesE2e, RefusedSignInsCarryTheServicesMessage)
{
    // Only the account is needed, so the device is dropped at once. The account stays on the
    // server.
    signUp(QStringLiteral("kim"), QStringLiteral("Kim"));
    Device device(server->baseUrl());

    EXPECT_FALSE(apiExceptionMessage(device.auth.login(QStringLiteral("kim"), QStringLiteral("wrong"))).isEmpty());
    // A refused login must leave no access token behind.
    EXPECT_FALSE(device.store.contains(kAccessTokenKey));
    // The same e-mail address and user name a second time: the duplicate is refused with a message
    // too.
    EXPECT_FALSE(apiExceptionMessage(device.auth.registerUser(QStringLiteral("kim@example.com"), QStringLiteral("K"),
                                                              kPassword, QStringLiteral("kim")))
                     .isEmpty());
}

TEST_F(ServicesE2e, GroupsAndTasksAreCreatedChangedTickedAndDeleted)
{
    const auto kim = signUp(QStringLiteral("kim"), QStringLiteral("Kim"));
    TodoService& todos = kim->todos;

    const Category home = awaitTask(todos.createCategory(QStringLiteral("#ff8800"), QStringLiteral("Home"), std::nullopt));
    // The parent has to exist first, since the subgroup is created with its id.
    const Category garden = awaitTask(todos.createCategory(QStringLiteral("#00aa00"), QStringLiteral("Garden"), home.id));
    EXPECT_EQ(garden.parent, home.id);
    EXPECT_EQ(garden.color, QStringLiteral("#00aa00"));
    const QList<Category> groups = awaitTask(todos.fetchCategories());
    EXPECT_EQ(groups.size(), 2);

    const NewTodo draft{.title = QStringLiteral("Mow the lawn"), .notes = QStringLiteral("front and back"),
                        .categoryId = garden.id, .priority = 3, .dueDate = QDate(2025, 6, 14),
                        .dueTime = QStringLiteral("17:30"), .estimatedMinutes = 40, .autoComplete = true};
    // The answer to the creation is compared field by field with the draft, so a field lost on the
    // way out or back shows up here.
    const Todo created = awaitTask(todos.createTodo(draft));
    EXPECT_EQ(created.title, draft.title);
    EXPECT_EQ(created.notes, draft.notes);
    EXPECT_EQ(created.category, garden.id);
    EXPECT_EQ(created.priority, 3);
    EXPECT_EQ(created.dueDate, QDate(2025, 6, 14));
    EXPECT_EQ(created.dueTimeLabel(), QStringLiteral("17:30"));
    EXPECT_EQ(created.estimatedMinutes, 40);
    EXPECT_TRUE(created.autoComplete);
    const Todo other = awaitTask(todos.createTodo({.title = QStringLiteral("Call Ana")}));

    // Two tasks exist but only one is in this group, so a filter that was ignored would return
    // both.
    const QList<Todo> inGarden = awaitTask(todos.fetchTodos(garden.id));
    ASSERT_EQ(inGarden.size(), 1);
    EXPECT_EQ(inGarden[0].id, created.id);
    EXPECT_EQ(awaitTask(todos.fetchTodos()).size(), 2);

    // A new due date and the request to clear it are sent together: the clearing wins, and the
    // task comes back without a date.
    const Todo cleared = awaitTask(todos.updateTodo(
        created.id, {.title = QStringLiteral("Mow the lawn (front)"), .clearCategory = true, .dueDate = QDate(2025, 7, 1),
                     .clearDueDate = true, .clearDueTime = true, .clearEstimate = true}));
    EXPECT_EQ(cleared.title, QStringLiteral("Mow the lawn (front)"));
    EXPECT_FALSE(cleared.category);
    EXPECT_FALSE(cleared.dueDate);
    EXPECT_FALSE(cleared.dueTime);
    EXPECT_FALSE(cleared.estimatedMinutes);
    // Keys left out keep their values.
    EXPECT_EQ(cleared.notes, QStringLiteral("front and back"));
    EXPECT_EQ(cleared.priority, 3);

    EXPECT_TRUE(awaitTask(todos.updateTodo(other.id, {.completed = true})).completed);
    // Fetched again because the answer to the update alone would not show that the change was
    // kept.
    EXPECT_TRUE(findTodo(awaitTask(todos.fetchTodos()), other.id)->completed);

    awaitTask(todos.deleteTodo(other.id));
    EXPECT_FALSE(findTodo(awaitTask(todos.fetchTodos()), other.id));
    // A range without events gives an empty list, not an error.
    EXPECT_TRUE(awaitTask(todos.fetchEvents(QDate(2025, 1, 1), QDate(2025, 2, 1))).isEmpty());
}

TEST_F(ServicesE2e, RemindersKeepTheirInstantsAcrossTheWire)
{
    const auto kim = signUp(QStringLiteral("kim"), QStringLiteral("Kim"));
    // The two instants lie on either side of the clock change: 09:30 in June is 07:30 UTC, while
    // 07:45:10 in December is 06:45:10 UTC. A conversion with one fixed offset would get one of
    // them wrong.
    const QDateTime summer(QDate(2025, 6, 14), QTime(9, 30)); // local Berlin time, UTC+2
    const QDateTime winter(QDate(2025, 12, 1), QTime(7, 45, 10));
    // 7200 seconds are the two hours of summer time. In another time zone the test would not
    // exercise these offsets, so it stops here.
    ASSERT_EQ(summer.offsetFromUtc(), 7200) << "the tests run with TZ=Europe/Berlin";
    const NewTodo draft{.title = QStringLiteral("Dentist"), .reminderTimes = {summer, winter}};

    const Todo created = awaitTask(kim->todos.createTodo(draft));

    ASSERT_EQ(created.reminders.size(), 2);
    EXPECT_EQ(created.reminders[0].remindAt, summer);
    // Comparing two QDateTime values compares instants, whatever zone they are expressed in. This
    // line also checks that the reminder comes back in local time.
    EXPECT_EQ(created.reminders[0].remindAt.time(), QTime(9, 30));
    EXPECT_EQ(created.reminders[1].remindAt, winter);
    const Todo fetched = *findTodo(awaitTask(kim->todos.fetchTodos()), created.id);
    EXPECT_EQ(fetched.reminders, created.reminders);

    // An empty list is a value and removes the reminders, unlike a key left out, which keeps them.
    const Todo cleared = awaitTask(kim->todos.updateTodo(created.id, {.reminderTimes = QList<QDateTime>()}));
    EXPECT_TRUE(cleared.reminders.isEmpty());
}

TEST_F(ServicesE2e, AttachmentsUploadDownloadByteExactAndGo)
{
    const auto kim = signUp(QStringLiteral("kim"), QStringLiteral("Kim"));
    const Todo todo = awaitTask(kim->todos.createTodo({.title = QStringLiteral("Taxes")}));
    QByteArray bytes;
    // Seven is odd, so each full run of 256 bytes holds every byte value once, zero and line
    // endings included. The second term shifts each run by one: byte 0 is 0, but byte 256 is 1792
    // + 1, cut to 1. A lost or swapped block therefore changes the content.
    for (int i = 0; i < 70000; ++i)
        bytes.append(static_cast<char>((i * 7 + i / 256) & 0xff));

    const Attachment attachment = awaitTask(kim->todos.attach(todo.id, bytes, QStringLiteral("Steuer 2024.pdf")));
    // The space in the file name has to survive the upload unchanged.
    EXPECT_EQ(attachment.name, QStringLiteral("Steuer 2024.pdf"));
    EXPECT_FALSE(attachment.url.isEmpty());

    const Todo withFile = *findTodo(awaitTask(kim->todos.fetchTodos()), todo.id);
    ASSERT_EQ(withFile.attachments.size(), 1);
    // Downloaded through the attachment the task list carries, not the one the upload returned, as
    // an app would after a reload.
    EXPECT_EQ(awaitTask(kim->todos.downloadAttachment(withFile.attachments[0])), bytes);

    awaitTask(kim->todos.removeAttachment(attachment.id));
    EXPECT_TRUE(findTodo(awaitTask(kim->todos.fetchTodos()), todo.id)->attachments.isEmpty());
    // The old value still carries its address, but the file behind it is gone. The caller gets a
    // fixed text for that.
    EXPECT_EQ(apiExceptionMessage(kim->todos.downloadAttachment(attachment)),
              QStringLiteral("Could not fetch that file."));
}

TEST_F(ServicesE2e, SharesBecomeInvitationsToAcceptOrDecline)
{
    const auto kim = signUp(QStringLiteral("kim"), QStringLiteral("Kim"));
    const auto ana = signUp(QStringLiteral("ana"), QStringLiteral("Ana"));
    const Todo task = awaitTask(kim->todos.createTodo({.title = QStringLiteral("Plan the trip")}));
    const Category group = awaitTask(kim->todos.createCategory(QStringLiteral("#3366ff"), QStringLiteral("Work"), std::nullopt));

    // An invitation names either a group or a task and leaves the other empty. Here the task id
    // comes last, and the call for the group below has its id in second place.
    const Share taskShare =
        awaitTask(kim->shares.invite(QStringLiteral("write"), std::nullopt, QStringLiteral("ana@example.com"), task.id));
    EXPECT_EQ(taskShare.email, QStringLiteral("ana@example.com"));
    EXPECT_EQ(taskShare.access, QStringLiteral("write"));
    awaitTask(kim->shares.invite(QStringLiteral("read"), group.id, QStringLiteral("ana@example.com"), std::nullopt));

    const QList<Invitation> invitations = awaitTask(ana->shares.fetchInvitations());
    ASSERT_EQ(invitations.size(), 2);
    // Looks invitations up by what they offer, so the test does not depend on their order. The
    // name must be among them, because the result is dereferenced unchecked.
    const auto byName = [&](const QString& name) {
        return *std::find_if(invitations.begin(), invitations.end(),
                             [&](const Invitation& invitation) { return invitation.targetName == name; });
    };
    const Invitation toTask = byName(QStringLiteral("Plan the trip"));
    const Invitation toGroup = byName(QStringLiteral("Work"));
    EXPECT_TRUE(toTask.canEdit());
    EXPECT_EQ(toGroup.accessLabel(), QStringLiteral("view"));

    awaitTask(ana->shares.acceptInvitation(toTask.id));
    awaitTask(ana->shares.declineInvitation(toGroup.id));

    // Accepting and declining both take an invitation off the pending list. What differs is what
    // Ana can see afterwards: the task, but not the group.
    EXPECT_TRUE(awaitTask(ana->shares.fetchInvitations()).isEmpty());
    const std::optional<Todo> seen = findTodo(awaitTask(ana->todos.fetchTodos()), task.id);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->access, QStringLiteral("write"));
    EXPECT_TRUE(seen->canEdit());
    const QList<Category> anasGroups = awaitTask(ana->todos.fetchCategories());
    EXPECT_TRUE(std::none_of(anasGroups.begin(), anasGroups.end(),
                             [&](const Category& category) { return category.id == group.id; }));

    const SharingInfo info = awaitTask(kim->shares.fetch(std::nullopt, task.id));
    ASSERT_EQ(info.shares.size(), 1);
    EXPECT_EQ(info.shares[0].id, taskShare.id);
    EXPECT_EQ(awaitTask(kim->shares.setAccess(taskShare.id, QStringLiteral("read"))).access, QStringLiteral("read"));
    // Ana's list is fetched anew, since the copy she got earlier still says "write". Lowering the
    // access takes effect without a new invitation.
    EXPECT_FALSE(findTodo(awaitTask(ana->todos.fetchTodos()), task.id)->canEdit());

    awaitTask(kim->shares.revoke(taskShare.id));
    EXPECT_TRUE(awaitTask(kim->shares.fetch(std::nullopt, task.id)).shares.isEmpty());
    // Revoking takes the task out of her list altogether, where the lower access only made it
    // read-only.
    EXPECT_FALSE(findTodo(awaitTask(ana->todos.fetchTodos()), task.id));
}

TEST_F(ServicesE2e, PublicLinksArePublishedRotatedAndWithdrawn)
{
    const auto kim = signUp(QStringLiteral("kim"), QStringLiteral("Kim"));
    const Category group = awaitTask(kim->todos.createCategory(QStringLiteral("#3366ff"), QStringLiteral("Trip"), std::nullopt));
    // Without a publication the link is an empty optional, which is also the state the test
    // returns to at the end.
    EXPECT_FALSE(awaitTask(kim->shares.fetch(group.id, std::nullopt)).link);

    const PublicLink link = awaitTask(kim->shares.publish(group.id, std::nullopt));
    EXPECT_FALSE(link.url.isEmpty());
    EXPECT_EQ(awaitTask(kim->shares.fetch(group.id, std::nullopt)).link->id, link.id);

    // Switched off before the rotation on purpose: the check after it then shows that the new link
    // keeps the setting and changes only its address.
    EXPECT_FALSE(awaitTask(kim->shares.setShowCompleted(link.id, false)).showCompleted);
    const PublicLink rotated = awaitTask(kim->shares.rotate(link.id));
    EXPECT_NE(rotated.url, link.url);
    EXPECT_FALSE(rotated.showCompleted);

    // Uses the id that the rotation returned.
    awaitTask(kim->shares.unpublish(rotated.id));
    EXPECT_FALSE(awaitTask(kim->shares.fetch(group.id, std::nullopt)).link);
}

// The same fixture with access tokens that expire after two seconds, for tests that have to
// outlive one.
class ShortLivedAccess : public ServicesE2e {
protected:
    // Lifetimes count in whole seconds, so a token issued late in a second lives a little over
    // ttl - 1 seconds: two leave the renewed token time to be used under a loaded machine.
    QStringList serverArgs() const override { return {QStringLiteral("--access-ttl"), QStringLiteral("2")}; }
};

TEST_F(ShortLivedAccess, ExpiredAccessIsRenewedWithoutTheCallerNoticing)
{
    const auto kim = signUp(QStringLiteral("kim"), QStringLiteral("Kim"));
    // Kept from before the wait, to tell a renewed token from the old one.
    const std::optional<QString> firstAccess = kim->api.accessToken();

    // Three seconds are longer than the two a token can live, so it has expired for certain when
    // the next call is made.
    awaitTask(QCoro::sleepFor(3000ms));
    const User user = awaitTask(kim->auth.me());

    EXPECT_EQ(user.username, QStringLiteral("kim"));
    EXPECT_NE(kim->api.accessToken(), firstAccess);
    // The renewed token has to be in the store as well as in the client, or a restart would pick
    // up the expired one.
    EXPECT_EQ(kim->store.value(kAccessTokenKey), kim->api.accessToken());
    EXPECT_TRUE(kim->api.refreshToken());
}

} // namespace
