// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/fixture_session.h"
#include "screens/page_stack.h"
#include "screens/share_screen.h"
#include "screens/share_texts.h"
#include "support/qt_printers.h"
#include "theme/text_label.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/empty_state.h"
#include "ui/icon_button.h"
#include "ui/segmented_control.h"
#include "ui/switch.h"
#include "ui/text_field.h"
#include "ui/toast.h"
#include "window_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QAbstractScrollArea>
#include <QLineEdit>
#include <QWheelEvent>
#include <QSet>

#include <gtest/gtest.h>

namespace orvel {
namespace {

const QDateTime kNow(QDate(2025, 3, 5), QTime(12, 0));

TEST(ShareTexts, AgeIsTruncatedToWholeUnits)
{
    struct Case {
        qint64 secondsAgo;
        const char* text;
    };
    const Case cases[] = {
        {0, "just now"},
        {59, "just now"},
        {-3600, "just now"}, // a moment ahead of now
        {60, "1m ago"},
        {59 * 60 + 59, "59m ago"},
        {61 * 60, "1h ago"},
        {47 * 3600, "1d ago"},
        {29 * 86400, "29d ago"},
        {30 * 86400, "1mo ago"},
        {59 * 86400, "1mo ago"},
        {60 * 86400, "2mo ago"},
        {400 * 86400, "13mo ago"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sharing::_ago(kNow.addSecs(-c.secondsAgo), kNow), QString::fromUtf8(c.text))
            << c.secondsAgo << " s ago";
    }
}

TEST(ShareTexts, AgeReadsAMomentGivenInUtcAsLocalTime)
{
    // 10:30 UTC is 11:30 in Berlin, half an hour before noon there.
    const QDateTime utc(QDate(2025, 3, 5), QTime(10, 30), Qt::UTC);
    EXPECT_EQ(sharing::_ago(utc, kNow), QStringLiteral("30m ago"));
}

TEST(ShareTexts, ViewCountNamesViewsAndTheLastOpening)
{
    struct Case {
        int views;
        std::optional<qint64> lastSecondsAgo;
        const char* text;
    };
    const Case cases[] = {
        {0, std::nullopt, "0 views"},
        {1, 3 * 86400, "1 view · last opened 3d ago"},
        {1, std::nullopt, "1 view"},
        {5, 90 * 60, "5 views · last opened 1h ago"},
    };
    for (const Case& c : cases) {
        PublicLink link;
        link.viewCount = c.views;
        if (c.lastSecondsAgo)
            link.lastViewedAt = kNow.addSecs(-*c.lastSecondsAgo);
        EXPECT_EQ(sharing::viewCountText(link, kNow), QString::fromUtf8(c.text));
    }
}

TEST(ShareTexts, StatusLineSaysTheFirstThatApplies)
{
    struct Case {
        const char* status;
        std::optional<qint64> seenSecondsAgo;
        const char* text;
    };
    const Case cases[] = {
        {"waiting", std::nullopt, "No orvel account on that address yet"},
        {"waiting", 60, "No orvel account on that address yet"},
        {"invited", std::nullopt, "Waiting for them to accept"},
        {"accepted", 2 * 3600, "Last opened 2h ago"},
        {"accepted", std::nullopt, "lee@example.com"},
    };
    for (const Case& c : cases) {
        Share share;
        share.email = QStringLiteral("lee@example.com");
        share.status = QString::fromUtf8(c.status);
        if (c.seenSecondsAgo)
            share.lastSeenAt = kNow.addSecs(-*c.seenSecondsAgo);
        EXPECT_EQ(sharing::statusLine(share, kNow), QString::fromUtf8(c.text)) << c.status;
    }
}

TEST(ShareTexts, APersonWithoutANameIsShownByAddress)
{
    Share share;
    share.email = QStringLiteral("lee@example.com");
    EXPECT_EQ(sharing::personName(share), QStringLiteral("lee@example.com"));
    EXPECT_EQ(sharing::avatarLetters(share), QStringLiteral("LE"));
    share.person = QStringLiteral("Lee Park");
    EXPECT_EQ(sharing::personName(share), QStringLiteral("Lee Park"));
    share.email = QStringLiteral("x");
    EXPECT_EQ(sharing::avatarLetters(share), QStringLiteral("X"));
}

TEST(ShareTexts, AnInviteAddressIsTrimmedAndNeedsAnAtSign)
{
    EXPECT_EQ(sharing::inviteAddress(QStringLiteral("  Lee@Example.com \t")), QStringLiteral("Lee@Example.com"));
    EXPECT_EQ(sharing::inviteAddress(QStringLiteral("   ")), QString());
    EXPECT_EQ(sharing::inviteAddress(QStringLiteral("lee.example.com")), QString());
}

// The page of group 3 ("Trip") pushed on a page stack, over the canned service.
class ShareScreenTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        motion::setEnabled(false);
        session = std::make_unique<FixtureSession>(nullptr, kNow);
        session->signIn();
        stack = new PageStack(new QWidget);
        column->addWidget(stack);
    }

    void TearDown() override
    {
        window.reset();
        session.reset();
    }

    void open(std::optional<std::int64_t> groupId = 3, std::optional<std::int64_t> taskId = std::nullopt)
    {
        screen = new ShareScreen(session->app(), QStringLiteral("Trip"), groupId, taskId);
        screen->setClock([] { return kNow; });
        stack->push(screen);
        settle();
    }

    // Lets the canned answers arrive and the page finish what it started.
    void settle()
    {
        QTest::qWait(1);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !screen || (!screen->loading() && !screen->busy()); }, 5000));
        // The cards built last need their layout before they can be clicked.
        QTest::qWait(10);
    }

    void serve(const char* shares, const char* links = "[]")
    {
        session->http.answer("GET", QStringLiteral("/shares/"), QByteArray(shares));
        session->http.answer("GET", QStringLiteral("/public-links/"), QByteArray(links));
    }

    template<typename W>
    W* find(const char* name) const
    {
        return screen->findChild<W*>(QString::fromUtf8(name));
    }

    [[nodiscard]] QString toast() const
    {
        Toast* shown = Toast::current(window.get());
        return shown ? shown->text() : QString();
    }

    [[nodiscard]] QStringList sent(const QString& prefix) const
    {
        QStringList found;
        for (const QString& request : session->http.requests()) {
            if (request.startsWith(prefix))
                found << request;
        }
        return found;
    }

    void typeAndSubmit(const QString& text)
    {
        auto* field = find<TextField>("inviteField");
        field->editor()->setFocus();
        field->editor()->selectAll();
        QTest::keyClicks(field->editor(), text);
        QTest::keyClick(field->editor(), Qt::Key_Return);
    }

    std::unique_ptr<FixtureSession> session;
    PageStack* stack = nullptr;
    QPointer<ShareScreen> screen;
};

const char* kLink = R"([{"id":9,"url":"https://orvel.example.com/p/abc","is_active":true,"show_completed":true,)"
                    R"("view_count":5,"last_viewed_at":"2025-03-05T10:30:00+01:00"}])";
const char* kThreePeople =
    R"([{"id":5,"email":"sam@example.com","access":"read","status":"waiting","invite_url":"https://orvel.example.com/invite/x"},)"
    R"({"id":6,"email":"lee@example.com","access":"write","status":"invited","person":"Lee Park"},)"
    R"({"id":7,"email":"kim@example.com","access":"read","status":"accepted","person":"Kim","last_seen_at":"2025-03-04T12:00:00+01:00"}])";

TEST_F(ShareScreenTest, ShowsASpinnerWhileLoadingThenNoLinkAndNobody)
{
    session->http.hold("GET", QStringLiteral("/shares/"));
    screen = new ShareScreen(session->app(), QStringLiteral("Trip"), 3, std::nullopt);
    stack->push(screen);
    QTest::qWait(5);
    EXPECT_TRUE(screen->loading());
    EXPECT_EQ(find<Button>("shareCreate"), nullptr);
    session->http.release();
    settle();

    EXPECT_TRUE(sent(QStringLiteral("GET /shares/")).contains(QStringLiteral("GET /shares/?category=3")));
    ASSERT_NE(find<Button>("shareCreate"), nullptr);
    EXPECT_TRUE(find<Button>("shareCreate")->isVisible());
    ASSERT_NE(find<TextLabel>("shareNobody"), nullptr);
    EXPECT_EQ(find<TextLabel>("shareNobody")->text(), QStringLiteral("Nobody else yet."));
}

TEST_F(ShareScreenTest, AFailedLoadOffersTryAgain)
{
    session->http.answer("GET", QStringLiteral("/public-links/"), R"({"detail":"Not yours to share."})", 403);
    open();
    ASSERT_EQ(screen->error(), QStringLiteral("Not yours to share."));
    auto* panel = screen->findChild<EmptyState*>();
    ASSERT_TRUE(panel && panel->isVisible());
    EXPECT_EQ(panel->message(), QStringLiteral("Not yours to share."));

    serve("[]");
    QTest::mouseClick(panel->actionButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(screen->error());
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ShareScreenTest, AnEmptyOrAtLessAddressIsRefusedAndKept)
{
    open();
    for (const QString& typed : {QStringLiteral("   "), QStringLiteral("lee.example.com")}) {
        typeAndSubmit(typed);
        EXPECT_EQ(toast(), QStringLiteral("Enter an email address.")) << typed.toStdString();
        EXPECT_EQ(find<TextField>("inviteField")->text(), typed);
    }
    EXPECT_TRUE(sent(QStringLiteral("POST /shares/")).isEmpty());
}

TEST_F(ShareScreenTest, AnInvitationIsSentTrimmedThenTheFieldEmptiesAndTheTasksReload)
{
    open();
    session->http.answer("POST", QStringLiteral("/shares/"),
                         R"({"id":8,"email":"Lee@Example.com","access":"write","status":"invited"})", 201);
    find<SegmentedControl>("inviteAccess")->setCurrentIndex(1);
    session->http.clearRequests();
    typeAndSubmit(QStringLiteral("  Lee@Example.com "));
    settle();

    ASSERT_EQ(sent(QStringLiteral("POST /shares/")).size(), 1);
    const QByteArray body = session->http.bodies().at(session->http.requests().indexOf(QStringLiteral("POST /shares/")));
    EXPECT_TRUE(body.contains(R"("email":"Lee@Example.com")")) << body.toStdString();
    EXPECT_TRUE(body.contains(R"("access":"write")")) << body.toStdString();
    EXPECT_TRUE(body.contains(R"("category":3)")) << body.toStdString();
    EXPECT_EQ(toast(), QStringLiteral("Shared with Lee@Example.com."));
    EXPECT_EQ(find<TextField>("inviteField")->text(), QString());
    EXPECT_EQ(find<SegmentedControl>("inviteAccess")->currentIndex(), 1);
    // The page and then the task store reload.
    const QStringList requests = session->http.requests();
    const auto reloadedShares = requests.indexOf(QStringLiteral("GET /shares/?category=3"));
    EXPECT_GT(reloadedShares, requests.indexOf(QStringLiteral("POST /shares/")));
    EXPECT_FALSE(sent(QStringLiteral("GET /todos/")).isEmpty());
}

TEST_F(ShareScreenTest, ARefusedInvitationKeepsTheAddressAndSaysWhy)
{
    open();
    session->http.answer("POST", QStringLiteral("/shares/"), R"({"detail":"You already own this."})", 400);
    session->http.clearRequests();
    typeAndSubmit(QStringLiteral("me@example.com"));
    settle();
    EXPECT_EQ(toast(), QStringLiteral("You already own this."));
    EXPECT_EQ(find<TextField>("inviteField")->text(), QStringLiteral("me@example.com"));
    // No reload follows a refused change.
    EXPECT_TRUE(sent(QStringLiteral("GET /shares/")).isEmpty());
    EXPECT_TRUE(find<Button>("inviteButton")->isEnabled());
}

TEST_F(ShareScreenTest, ASecondChangeWhileOneRunsIsDroppedAndTheAddressKept)
{
    open();
    session->http.answer("POST", QStringLiteral("/public-links/"), R"({"id":9,"url":"https://orvel.example.com/p/abc"})");
    session->http.hold("POST", QStringLiteral("/public-links/"));
    QTest::mouseClick(find<Button>("shareCreate"), Qt::LeftButton);
    QTest::qWait(5);
    ASSERT_TRUE(screen->busy());
    EXPECT_FALSE(find<Button>("shareCreate")->isEnabled());
    EXPECT_FALSE(find<Button>("inviteButton")->isEnabled());

    typeAndSubmit(QStringLiteral("lee@example.com"));
    QTest::qWait(5);
    EXPECT_TRUE(sent(QStringLiteral("POST /shares/")).isEmpty());
    EXPECT_EQ(find<TextField>("inviteField")->text(), QStringLiteral("lee@example.com"));

    session->http.answer("GET", QStringLiteral("/public-links/"), QByteArray(kLink));
    session->http.release();
    settle();
    EXPECT_EQ(toast(), QStringLiteral("Public link created."));
    EXPECT_FALSE(screen->busy());
    EXPECT_TRUE(find<Button>("inviteButton")->isEnabled());
    EXPECT_EQ(find<TextField>("inviteField")->text(), QStringLiteral("lee@example.com"));
}

TEST_F(ShareScreenTest, PeopleShowTheirStateAndOnlyAChangedAccessIsSent)
{
    serve(kThreePeople, kLink);
    open();
    const QList<TextLabel*> statuses = screen->findChildren<TextLabel*>(QStringLiteral("shareStatus"));
    QStringList lines;
    for (TextLabel* label : statuses)
        lines << label->text();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("No orvel account on that address yet"),
                                  QStringLiteral("Waiting for them to accept"), QStringLiteral("Last opened 1d ago")}));
    // Only the waiting share with an invite address offers it.
    EXPECT_EQ(screen->findChildren<Button*>(QStringLiteral("shareCopyInvite")).size(), 1);
    EXPECT_EQ(find<TextLabel>("shareViews")->text(), QStringLiteral("5 views · last opened 1h ago"));

    session->http.clearRequests();
    QComboBox* first = screen->findChildren<QComboBox*>(QStringLiteral("shareAccess")).front();
    Q_EMIT first->activated(0); // "Can view", which they already have
    QTest::qWait(5);
    EXPECT_FALSE(screen->busy());
    EXPECT_TRUE(session->http.requests().isEmpty());
    EXPECT_EQ(toast(), QString());

    first->setCurrentIndex(1);
    Q_EMIT first->activated(1);
    settle();
    ASSERT_EQ(sent(QStringLiteral("PATCH /shares/5/")).size(), 1);
    EXPECT_TRUE(session->http.bodies().front().contains(R"("access":"write")"));
}

TEST_F(ShareScreenTest, ResetAsksFirstAndTurnOffDoesNot)
{
    serve("[]", kLink);
    open();
    session->http.clearRequests();
    QTest::mouseClick(find<Button>("shareReset"), Qt::LeftButton);
    auto* question = window->findChild<Dialog*>();
    ASSERT_NE(question, nullptr);
    question->reject();
    settle();
    EXPECT_TRUE(sent(QStringLiteral("POST /public-links/9/rotate/")).isEmpty());

    session->http.answer("POST", QStringLiteral("/public-links/9/rotate/"), R"({"id":9,"url":"https://orvel.example.com/p/new"})");
    QTest::mouseClick(find<Button>("shareReset"), Qt::LeftButton);
    QTest::qWait(5);
    question = nullptr;
    for (Dialog* dialog : window->findChildren<Dialog*>()) {
        if (dialog->isOpen())
            question = dialog;
    }
    ASSERT_NE(question, nullptr);
    question->accept();
    settle();
    EXPECT_EQ(sent(QStringLiteral("POST /public-links/9/rotate/")).size(), 1);
    EXPECT_EQ(toast(), QStringLiteral("New link issued."));

    QTest::mouseClick(find<Button>("shareTurnOff"), Qt::LeftButton);
    settle();
    EXPECT_EQ(sent(QStringLiteral("DELETE /public-links/9/")).size(), 1);
    EXPECT_EQ(toast(), QStringLiteral("Public link switched off."));
}

TEST_F(ShareScreenTest, TheFinishedTasksSwitchIsOnlyForAGroup)
{
    serve("[]", kLink);
    open();
    ASSERT_NE(find<SwitchRow>("shareShowCompleted"), nullptr);
    EXPECT_TRUE(find<SwitchRow>("shareShowCompleted")->isChecked());
    session->http.clearRequests();
    QTest::mouseClick(find<SwitchRow>("shareShowCompleted")->toggle(), Qt::LeftButton);
    settle();
    ASSERT_EQ(sent(QStringLiteral("PATCH /public-links/9/")).size(), 1);
    EXPECT_TRUE(session->http.bodies().front().contains(R"("show_completed":false)"));

    stack->pop();
    open(std::nullopt, 101);
    EXPECT_EQ(find<SwitchRow>("shareShowCompleted"), nullptr);
    EXPECT_TRUE(sent(QStringLiteral("GET /shares/")).contains(QStringLiteral("GET /shares/?todo=101")));
}

TEST_F(ShareScreenTest, CopyingPutsTheAddressOnTheClipboardEvenWhileBusy)
{
    serve(kThreePeople, kLink);
    open();
    session->http.hold("DELETE", QStringLiteral("/public-links/"));
    QTest::mouseClick(find<Button>("shareTurnOff"), Qt::LeftButton);
    QTest::qWait(5);
    ASSERT_TRUE(screen->busy());
    QTest::mouseClick(find<Button>("shareCopy"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https://orvel.example.com/p/abc"));
    EXPECT_EQ(toast(), QStringLiteral("Link copied."));
    QTest::mouseClick(find<Button>("shareCopyInvite"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("https://orvel.example.com/invite/x"));
    EXPECT_EQ(toast(), QStringLiteral("Invite link copied."));
    session->http.release();
    settle();
}

TEST_F(ShareScreenTest, RemovingAPersonAsksByName)
{
    serve(kThreePeople);
    open();
    session->http.clearRequests();
    QTest::mouseClick(screen->findChildren<IconButton*>(QStringLiteral("shareRemove")).at(1), Qt::LeftButton);
    auto* question = window->findChild<Dialog*>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findChild<TextLabel*>()->text(), QStringLiteral("Remove Lee Park?"));
    question->accept();
    settle();
    EXPECT_EQ(sent(QStringLiteral("DELETE /shares/6/")).size(), 1);
    EXPECT_EQ(toast(), QStringLiteral("Access removed."));
}

TEST_F(ShareScreenTest, APersonsNameIsShownAsWrittenInTheRowAndTheRemoveQuestion)
{
    serve(R"([{"id":6,"email":"lee@example.com","access":"write","status":"accepted",)"
          R"("person":"<b>x</b><img src=\"/dev/zero\">"}])");
    open();
    const QString name = QStringLiteral("<b>x</b><img src=\"/dev/zero\">");
    bool shown = false;
    for (const TextLabel* label : screen->findChildren<TextLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        shown = shown || label->text() == name;
    }
    EXPECT_TRUE(shown);

    QTest::mouseClick(screen->findChildren<IconButton*>(QStringLiteral("shareRemove")).at(0), Qt::LeftButton);
    auto* question = window->findChild<Dialog*>();
    ASSERT_NE(question, nullptr);
    const auto* title = question->findChild<TextLabel*>();
    EXPECT_EQ(title->text(), QStringLiteral("Remove ") + name + QLatin1Char('?'));
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    question->reject();
    settle();
}

TEST_F(ShareScreenTest, ARefusedAccessChangeShowsTheLoadedAccessAgain)
{
    serve(kThreePeople);
    open();
    session->http.answer("PATCH", QStringLiteral("/shares/"), R"({"detail":"Only the owner can do that."})", 403);
    QComboBox* first = screen->findChildren<QComboBox*>(QStringLiteral("shareAccess")).front();
    first->setCurrentIndex(1);
    Q_EMIT first->activated(1);
    settle();
    EXPECT_EQ(toast(), QStringLiteral("Only the owner can do that."));
    ASSERT_FALSE(screen->findChildren<QComboBox*>(QStringLiteral("shareAccess")).isEmpty());
    EXPECT_EQ(screen->findChildren<QComboBox*>(QStringLiteral("shareAccess")).front()->currentText(),
              QStringLiteral("Can view"));
}

TEST_F(ShareScreenTest, AChangeUnderWayWhenThePageIsLeftStillReachesTheService)
{
    open();
    session->http.answer("POST", QStringLiteral("/shares/"), R"({"id":8,"email":"lee@example.com","status":"invited"})");
    session->http.hold("POST", QStringLiteral("/shares/"));
    typeAndSubmit(QStringLiteral("lee@example.com"));
    QTest::qWait(5);
    stack->pop();
    QTest::qWait(5);
    ASSERT_TRUE(screen.isNull());
    session->http.clearRequests();
    session->http.release();
    // The task store still reloads so that shared marks follow; nothing is left to show.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !sent(QStringLiteral("GET /todos/")).isEmpty(); }, 5000));
    EXPECT_TRUE(sent(QStringLiteral("GET /shares/")).isEmpty());
}

TEST_F(ShareScreenTest, PullingDownAtTheTopOrF5Reloads)
{
    open();
    session->http.clearRequests();
    QTest::keyClick(find<TextField>("inviteField")->editor(), Qt::Key_F5);
    settle();
    EXPECT_EQ(sent(QStringLiteral("GET /shares/")).size(), 1);

    session->http.clearRequests();
    auto* scroll = screen->findChild<QAbstractScrollArea*>();
    QWidget* viewport = scroll->viewport();
    for (int i = 0; i < 3; ++i) {
        QWheelEvent pull(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &pull);
    }
    settle();
    EXPECT_EQ(sent(QStringLiteral("GET /shares/")).size(), 1);
}

TEST_F(ShareScreenTest, EveryControlIsReachedByTab)
{
    serve(kThreePeople, kLink);
    open();
    find<Button>("shareTurnOff")->setFocus(Qt::TabFocusReason);
    QSet<QWidget*> reached;
    for (int i = 0; i < 30; ++i) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const QList<QWidget*> wanted = {find<Button>("shareCopy"),
                                    find<SwitchRow>("shareShowCompleted")->toggle(),
                                    find<Button>("shareReset"),
                                    find<TextField>("inviteField")->editor(),
                                    find<SegmentedControl>("inviteAccess"),
                                    find<Button>("inviteButton"),
                                    find<QComboBox>("shareAccess"),
                                    find<IconButton>("shareRemove"),
                                    find<Button>("shareCopyInvite")};
    for (QWidget* control : wanted)
        EXPECT_TRUE(reached.contains(control)) << control->metaObject()->className();
}

TEST_F(ShareScreenTest, EscapeAndAltLeftLeaveThePage)
{
    open();
    screen->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::qWait(5);
    EXPECT_EQ(stack->depth(), 1);

    open();
    find<TextField>("inviteField")->editor()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
    QTest::qWait(5);
    EXPECT_EQ(stack->depth(), 1);
}

} // namespace
} // namespace orvel
