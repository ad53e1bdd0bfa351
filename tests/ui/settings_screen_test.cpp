// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/fixture_session.h"
#include "screens/page_stack.h"
#include "screens/settings_screen.h"
#include "screens/settings_texts.h"
#include "screens/settings_week_section.h"
#include "support/qt_printers.h"
#include "theme/text_label.h"
#include "ui/button.h"
#include "ui/card.h"
#include "ui/chip.h"
#include "ui/radio_row.h"
#include "ui/slider_row.h"
#include "ui/switch.h"
#include "ui/text_field.h"
#include "ui/toast.h"
#include "widgets/account_editor.h"
#include "window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSet>
#include <QSlider>

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(SettingsTexts, ReadableNamesATakenAddressBeforeATakenUserName)
{
    struct Case {
        const char* failure;
        bool refused;
        const char* text;
    };
    const Case cases[] = {
        {"This username is already in use.", true, "That username is taken."},
        {"username and email both taken", true, "That email is already in use."},
        {"email: already registered", false, "That email is already in use."},
        // The search is case-sensitive.
        {"Username taken", false, "Could not save your changes. Check your connection."},
        {"Connection refused", false, "Could not save your changes. Check your connection."},
        // A refusal in other words is the service's to tell.
        {"That user name is taken.", true, "That user name is taken."},
        {"", true, "Could not save your changes. Check your connection."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_readable(QString::fromUtf8(c.failure), c.refused), QString::fromUtf8(c.text)) << c.failure;
}

TEST(SettingsTexts, TheUpdatesNoteNamesTheServicesWebAddress)
{
    EXPECT_EQ(settings::webAddress(QStringLiteral("https://tasks.example.com")), QStringLiteral("tasks.example.com"));
    EXPECT_EQ(settings::webAddress(QStringLiteral("http://127.0.0.1:8000")), QStringLiteral("127.0.0.1:8000"));
    EXPECT_EQ(settings::webAddress(QStringLiteral("https://tasks.example.com:443")), QStringLiteral("tasks.example.com"));
    EXPECT_EQ(settings::updatesNote(QStringLiteral("https://orvel.example.org")),
              QStringLiteral("Builds published on orvel.example.org are offered here and at app start."));
}

TEST(SettingsTexts, WeekRowsPickOnlyMondayOrSunday)
{
    EXPECT_EQ(settings::weekStartOf(1), settings::WeekStart::monday);
    EXPECT_EQ(settings::weekStartOf(7), settings::WeekStart::sunday);
    EXPECT_EQ(settings::weekStartOf(6), settings::WeekStart::other);
    EXPECT_EQ(settings::opacityHint(0), QStringLiteral("Fully transparent: only the text shows."));
    EXPECT_EQ(settings::opacityHint(5), QStringLiteral("Lower it to let your wallpaper through."));
}

const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0));

QByteArray userJson(int wireWeekStart, bool weekend, const char* name = "Alex Morgan", const char* username = "alex")
{
    return QStringLiteral(R"({"id":1,"email":"alex@example.com","username":"%1","name":"%2","week_starts_on":%3,)"
                          R"("show_weekend":%4})")
        .arg(QString::fromUtf8(username), QString::fromUtf8(name))
        .arg(wireWeekStart)
        .arg(weekend ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

class SettingsScreenTest : public test::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        motion::setEnabled(false);
        session = std::make_unique<FixtureSession>(nullptr, kNow);
        stack = new PageStack(new QWidget);
        column->addWidget(stack);
    }

    void TearDown() override
    {
        window.reset();
        session.reset();
    }

    void open(bool signedIn)
    {
        if (signedIn) {
            session->serveUser(userJson(0, false));
            session->signIn();
        }
        screen = new SettingsScreen(session->app());
        screen->setNotificationService(&session->notifications);
        stack->push(screen);
        QTest::qWait(10);
    }

    template<typename W>
    W* withText(const QString& text) const
    {
        for (W* w : screen->findChildren<W*>()) {
            if (w->text() == text)
                return w;
        }
        return nullptr;
    }

    [[nodiscard]] std::optional<StoreValue> stored(const QString& key) const
    {
        const auto& values = session->shared.values();
        return values.contains(key) ? std::optional<StoreValue>(values.value(key)) : std::nullopt;
    }

    [[nodiscard]] int patches() const
    {
        return static_cast<int>(session->http.requests().count(QStringLiteral("PATCH /auth/me/")));
    }

    [[nodiscard]] QString toast() const
    {
        Toast* shown = Toast::current(window.get());
        return shown ? shown->text() : QString();
    }

    std::unique_ptr<FixtureSession> session;
    PageStack* stack = nullptr;
    QPointer<SettingsScreen> screen;
};

TEST_F(SettingsScreenTest, SignedOutItStartsWithAppearanceAndAMondayWeekWithoutWeekend)
{
    open(false);
    const QList<SectionCard*> sections = screen->visibleSections();
    ASSERT_FALSE(sections.isEmpty());
    EXPECT_EQ(sections.front()->title(), QStringLiteral("Appearance"));
    EXPECT_TRUE(screen->weekSection()->mondayRow()->isChecked());
    EXPECT_FALSE(screen->weekSection()->sundayRow()->isChecked());
    EXPECT_FALSE(screen->weekSection()->weekendRow()->isChecked());
}

TEST_F(SettingsScreenTest, SignedInItShowsTheAccountAndFollowsTheSession)
{
    open(true);
    EXPECT_EQ(screen->visibleSections().front()->title(), QStringLiteral("Account"));
    EXPECT_NE(withText<TextLabel>(QStringLiteral("Alex Morgan")), nullptr);
    EXPECT_NE(withText<TextLabel>(QStringLiteral("@alex")), nullptr);

    // A week held on the service as Saturday picks neither row.
    session->serveUser(userJson(5, true));
    session->signIn();
    QTest::qWait(5);
    EXPECT_FALSE(screen->weekSection()->mondayRow()->isChecked());
    EXPECT_FALSE(screen->weekSection()->sundayRow()->isChecked());
    EXPECT_TRUE(screen->weekSection()->weekendRow()->isChecked());
}

TEST_F(SettingsScreenTest, TheAccountEditorShowsARefusalReadablyThenSavesAllThreeTrimmed)
{
    open(true);
    QTest::mouseClick(withText<Button>(QStringLiteral("Edit account")), Qt::LeftButton);
    auto* editor = window->findChild<AccountEditor*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->usernameField()->text(), QStringLiteral("alex"));

    session->http.answer("PATCH", QStringLiteral("/auth/me/"),
                         R"({"username":["A user with that username already exists."]})", 400);
    editor->usernameField()->setText(QStringLiteral("kim"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->saving(); }, 5000));
    EXPECT_EQ(editor->error(), QStringLiteral("That username is taken."));
    EXPECT_TRUE(editor->isOpen());
    EXPECT_TRUE(editor->saveButton()->isEnabled());

    session->http.answer("PATCH", QStringLiteral("/auth/me/"), userJson(0, false, "Alex M", "alexm"));
    session->http.clearRequests();
    editor->nameField()->setText(QStringLiteral("  Alex M "));
    editor->usernameField()->setText(QStringLiteral(" alexm"));
    QPointer<AccountEditor> guard(editor);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !guard || !guard->isOpen(); }, 5000));
    ASSERT_EQ(session->http.bodies().size(), 1);
    const QByteArray body = session->http.bodies().front();
    EXPECT_TRUE(body.contains(R"("name":"Alex M")")) << body.toStdString();
    EXPECT_TRUE(body.contains(R"("username":"alexm")")) << body.toStdString();
    EXPECT_TRUE(body.contains(R"("email":"alex@example.com")")) << body.toStdString();
    QTest::qWait(5);
    EXPECT_NE(withText<TextLabel>(QStringLiteral("@alexm")), nullptr);
}

TEST_F(SettingsScreenTest, TheOpacitySliderPreviewsWhileDraggedAndStoresOnRelease)
{
    open(true);
    QSlider* slider = screen->opacitySlider()->slider();
    slider->setSliderDown(true);
    slider->setValue(40);
    slider->setValue(0);
    EXPECT_EQ(session->settings.widgetOpacity(), 0);
    EXPECT_NE(withText<TextLabel>(QStringLiteral("Fully transparent: only the text shows.")), nullptr);
    EXPECT_EQ(screen->opacitySlider()->valueText(), QStringLiteral("0%"));
    EXPECT_FALSE(stored(SettingsService::widgetOpacityKey));

    slider->setSliderDown(false);
    QTest::qWait(5);
    EXPECT_EQ(stored(SettingsService::widgetOpacityKey), StoreValue(qint64(0)));

    // The keyboard moves it a step at a time and stores each step.
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::qWait(5);
    EXPECT_EQ(stored(SettingsService::widgetOpacityKey), StoreValue(qint64(5)));
    EXPECT_NE(withText<TextLabel>(QStringLiteral("Lower it to let your wallpaper through.")), nullptr);
}

TEST_F(SettingsScreenTest, DeadlineChangesTheExplanationAndResortsTheWidget)
{
    open(true);
    const QDate today = kNow.date();
    const QList<Todo> last = session->widget.lastList();
    ASSERT_FALSE(last.isEmpty());
    const auto byDeadline = WidgetService::entries(last, WidgetSort::deadline, today);
    ASSERT_NE(byDeadline, WidgetService::entries(last, WidgetSort::urgency, today)) << "the demo tasks cannot tell";

    QTest::mouseClick(withText<ChoiceChip>(QStringLiteral("Deadline")), Qt::LeftButton);
    QTest::qWait(10);
    EXPECT_NE(withText<TextLabel>(QStringLiteral("Soonest deadline first; undated tasks last.")), nullptr);
    EXPECT_EQ(stored(SettingsService::widgetSortKey), StoreValue(QStringLiteral("deadline")));
    for (const auto& [key, value] : byDeadline)
        EXPECT_EQ(stored(key), value) << key.toStdString();
}

TEST_F(SettingsScreenTest, TapsAreIgnoredWhileAWeekSaveRuns)
{
    open(true);
    session->http.answer("PATCH", QStringLiteral("/auth/me/"), userJson(6, false));
    session->http.hold("PATCH", QStringLiteral("/auth/me/"));
    session->http.clearRequests();
    WeekStartSection* week = screen->weekSection();
    QTest::mouseClick(week->sundayRow(), Qt::LeftButton);
    QTest::qWait(5);
    ASSERT_TRUE(week->saving());
    EXPECT_FALSE(week->weekendRow()->isEnabled());
    QTest::mouseClick(week->mondayRow(), Qt::LeftButton);
    QTest::mouseClick(week->weekendRow()->toggle(), Qt::LeftButton);
    QTest::qWait(5);
    EXPECT_EQ(patches(), 1);
    EXPECT_TRUE(session->http.bodies().front().contains(R"("week_starts_on":6)"));

    session->http.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !week->saving(); }, 5000));
    EXPECT_EQ(session->auth.user()->weekStartsOn, 7);
    EXPECT_TRUE(week->sundayRow()->isChecked());
    EXPECT_FALSE(week->mondayRow()->isChecked());
    EXPECT_TRUE(week->mondayRow()->isEnabled());
}

TEST_F(SettingsScreenTest, ARefusedWeekSaveSaysWhyInTheSection)
{
    open(true);
    session->http.answer("PATCH", QStringLiteral("/auth/me/"), R"({"detail":"Try again later."})", 503);
    QTest::mouseClick(screen->weekSection()->weekendRow()->toggle(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->weekSection()->error().has_value(); }, 5000));
    EXPECT_EQ(screen->weekSection()->error(), QStringLiteral("Try again later."));
    EXPECT_FALSE(screen->weekSection()->weekendRow()->isChecked());
    EXPECT_TRUE(screen->weekSection()->findChild<TextLabel*>(QStringLiteral("weekError"))->isVisible());
}

TEST_F(SettingsScreenTest, TheToolsReportBack)
{
    open(true);
    QTest::mouseClick(withText<Button>(QStringLiteral("Check for updates")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toast().isEmpty(); }, 5000));
    EXPECT_EQ(toast(), QStringLiteral("You're on the latest build."));

    session->scheduler.failOn(MemoryNotificationScheduler::Call::show);
    QTest::mouseClick(withText<Button>(QStringLiteral("Send a test reminder")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return toast() == QStringLiteral("Could not post a notification."); }, 5000));
}

TEST_F(SettingsScreenTest, EveryControlIsReachedByTabAndEscapeLeaves)
{
    open(true);
    QSet<QWidget*> reached;
    QWidget* first = withText<Button>(QStringLiteral("Edit account"));
    first->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 40; ++i) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const QList<QWidget*> wanted = {
        screen->findChildren<QComboBox*>().front(), screen->weekSection()->mondayRow(),
        screen->weekSection()->weekendRow()->toggle(), screen->opacitySlider()->slider(),
        withText<ChoiceChip>(QStringLiteral("Urgency")), withText<Button>(QStringLiteral("Send a test reminder"))};
    for (QWidget* control : wanted)
        EXPECT_TRUE(reached.contains(control)) << control->metaObject()->className();
    // Within a group of choices the arrows move, as between radio buttons.
    withText<ChoiceChip>(QStringLiteral("Urgency"))->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), withText<ChoiceChip>(QStringLiteral("Deadline")));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::qWait(5);
    EXPECT_EQ(stack->depth(), 1);
}

} // namespace
} // namespace orvel
