// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "e2e/cli_fixture.h"

#include "services/share_service.h"
#include "services/todo_service.h"

#include <QRegularExpression>

namespace orvel::test {
namespace {

// Ann shares with Bob; Bob answers on the command line.
class CliSharing : public CliTest {
protected:
    // Both accounts must exist before a test starts, since an invitation is addressed to the email
    // of the second one.
    void SetUp() override
    {
        CliTest::SetUp();
        // The base SetUp may have skipped or failed, and returning from it does not end this
        // function.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(cli->registerAccount(ann).code, 0);
        ASSERT_EQ(cli->registerAccount(bo).code, 0);
    }

    // Creates a top-level group for Ann through the service classes and returns its id, which the
    // command line then takes with --group.
    std::int64_t makeGroup(const char* name)
    {
        // The coroutine reads its captures from the lambda object, so that object is held in a
        // named variable which lives until as() has delivered the result.
        auto call = [&](ApiClient& api) -> QCoro::Task<Category> {
            TodoService todos(api);
            co_return co_await todos.createCategory(QStringLiteral("#0ea5e9"), QString::fromUtf8(name), std::nullopt);
        };
        return as(ann, call).id;
    }

    // Callers set either group or task and leave the other empty. The new share is not returned:
    // tests learn its id as Bob does, from his invitation list.
    void invite(const char* access, std::optional<std::int64_t> group, std::optional<std::int64_t> task)
    {
        auto call = [&](ApiClient& api) -> QCoro::Task<Share> {
            ShareService shares(api);
            co_return co_await shares.invite(QString::fromUtf8(access), group, CliProcess::email(bo), task);
        };
        as(ann, call);
    }

    // The ids in Bob's invitation list, in the order shown.
    [[nodiscard]] QList<std::int64_t> invitationIds(QString* text = nullptr) const
    {
        const auto result = cli->run(bo, args({"invitations"}));
        EXPECT_EQ(result.code, 0) << result.err.toStdString();
        // The full text is handed out on request, for checks on the wording and for failure
        // messages.
        if (text)
            *text = result.out;
        QList<std::int64_t> ids;
        // With the multiline option ^ matches at the start of each line, so a number sign inside a
        // title or a sentence is not taken for an id. The two spaces after the digits belong to
        // the match.
        static const QRegularExpression line(QStringLiteral("^#(\\d+)  "), QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(result.out); it.hasNext();)
            ids.append(it.next().captured(1).toLongLong());
        return ids;
    }

    const QString ann = QStringLiteral("ann");
    const QString bo = QStringLiteral("bob");
};

// Covers two ways a change can be refused: done and reschedule end with the command line's own
// text, while edit passes on what the service says.
TEST_F(CliSharing, AcceptedReadOnlyGroupCanBeSeenButNotTicked)
{
    const std::int64_t family = makeGroup("Family");
    const std::int64_t milk = cli->add(ann, {QStringLiteral("Buy milk"), QStringLiteral("--group"), QString::number(family)});
    ASSERT_NE(milk, 0);
    invite("read", family, std::nullopt);

    QString text;
    const QList<std::int64_t> ids = invitationIds(&text);
    // This has to be fatal, because ids.at(0) is used below.
    ASSERT_EQ(ids.size(), 1) << text.toStdString();
    // The sentence is checked in two pieces, which leaves open what separates them.
    EXPECT_TRUE(text.contains(QStringLiteral("ANN shared the"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Family with you. You can view. <ann@example.com>")))
        << text.toStdString();

    const auto accepted = cli->run(bo, {QStringLiteral("accept"), QString::number(ids.at(0))});
    EXPECT_EQ(accepted.code, 0) << accepted.err.toStdString();
    EXPECT_TRUE(invitationIds().isEmpty());

    const auto list = cli->json(bo, args({"list"}));
    const auto task = taskIn(list, milk);
    ASSERT_TRUE(task.is_object());
    EXPECT_EQ(task.at("access"), "read");

    const auto groups = cli->json(bo, args({"groups"}));
    // A group shared with Bob does not count as his own; it is listed apart under shared_with_me.
    EXPECT_EQ(groups.at("groups").as_array().size(), 0u);
    EXPECT_EQ(groups.at("shared_with_me").at(0).at("id"), family);

    // The store would ignore the tick without a word; the command line says so and fails.
    for (const char* command : {"done", "reschedule"}) {
        // Reschedule is given a valid --to, so that the failure is about access and not about a
        // missing option.
        QStringList words{QString::fromUtf8(command), QString::number(milk)};
        if (QLatin1String(command) == QLatin1String("reschedule"))
            words << QStringLiteral("--to") << QStringLiteral("2025-06-04T10:00");
        const auto refused = cli->run(bo, words);
        EXPECT_EQ(refused.code, 1) << command;
        EXPECT_EQ(refused.err, QStringLiteral("orvel-cli: Task #%1 is shared with you for viewing only; it "
                                              "cannot be changed.\n")
                                   .arg(milk));
    }
    // Ann's view shows what the server holds, which Bob's exit status alone would not prove.
    EXPECT_EQ(taskIn(cli->json(ann, args({"list"})), milk).at("completed"), false);

    // An edit goes to the service, which refuses it with its own message.
    const auto edit = cli->run(bo, {QStringLiteral("edit"), QString::number(milk), QStringLiteral("--title"), QStringLiteral("x")});
    EXPECT_EQ(edit.code, 1);
    // Just the prefix is fixed here, as the rest of the wording belongs to the service.
    EXPECT_TRUE(edit.err.startsWith(QStringLiteral("orvel-cli: "))) << edit.err.toStdString();
    EXPECT_EQ(taskIn(cli->json(ann, args({"list"})), milk).at("title"), "Buy milk");
}

// Here single tasks are shared, without a group. One invitation is accepted and the other
// declined, and both outcomes are then read back from Bob's list.
TEST_F(CliSharing, WriteAccessTicksAndDeclineDropsTheInvitation)
{
    const std::int64_t chores = cli->add(ann, args({"Chores"}));
    const std::int64_t secret = cli->add(ann, args({"Secret"}));
    invite("write", std::nullopt, chores);
    invite("read", std::nullopt, secret);
    const QList<std::int64_t> ids = invitationIds();
    // The steps below rely on the order of the invitations: the first id belongs to Chores and the
    // second to Secret.
    ASSERT_EQ(ids.size(), 2);

    EXPECT_EQ(cli->run(bo, {QStringLiteral("accept"), QString::number(ids.at(0))}).code, 0);
    const auto declined = cli->run(bo, {QStringLiteral("decline"), QString::number(ids.at(1))});
    EXPECT_EQ(declined.code, 0);
    EXPECT_EQ(declined.out, QStringLiteral("Declined #%1.\n").arg(ids.at(1)));
    EXPECT_EQ(cli->run(bo, args({"invitations"})).out, QStringLiteral("No invitations.\n"));

    const auto list = cli->json(bo, args({"list"}));
    EXPECT_TRUE(taskIn(list, chores).is_object());
    // taskIn gives null for a task that is not in the list, so declining leaves Bob without sight
    // of it.
    EXPECT_TRUE(taskIn(list, secret).is_null());

    EXPECT_EQ(cli->run(bo, {QStringLiteral("done"), QString::number(chores)}).code, 0);
    // Write access carries the tick through to the owner, whose own list shows the task completed.
    EXPECT_EQ(taskIn(cli->json(ann, args({"list"})), chores).at("completed"), true);

    // A declined invitation cannot be taken up later: its id is no longer pending, and the command
    // fails with status 1.
    const auto again = cli->run(bo, {QStringLiteral("accept"), QString::number(ids.at(1))});
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(again.err, QStringLiteral("orvel-cli: There is no pending invitation #%1.\n").arg(ids.at(1)));
}

} // namespace
} // namespace orvel::test
