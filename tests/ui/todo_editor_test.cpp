// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The task editor: its decisions as tables, and the form driven by clicks and keys over the
// fixture session's canned service.
#include "app/fixture_session.h"
#include "models/schedule/duration.h"
#include "screens/todo_editor.h"
#include "screens/todo_editor_parts.h"
#include "screens/todo_editor_values.h"
#include "support/qt_printers.h"
#include "theme/error_banner.h"
#include "theme/text_label.h"
#include "ui/bottom_sheet.h"
#include "ui/button.h"
#include "ui/chip.h"
#include "ui/date_picker.h"
#include "ui/dialog.h"
#include "ui/icon_button.h"
#include "ui/segmented_control.h"
#include "ui/switch.h"
#include "ui/text_area.h"
#include "ui/text_field.h"
#include "ui/time_picker.h"
#include "widgets/attachment_list.h"
#include "window_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>

namespace orvel {
namespace {

using editor::Mode;
using editor::Values;

// The moment every time-dependent check counts from: Thursday 5 March 2026 at 10:00, local time.
// "Tomorrow at nine" is therefore 6 March 09:00, and anything before ten on the 5th has already
// passed. The form gets the same moment through setClock and the fixture session, so results don't
// depend on the day the tests run.
const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0));

// A task with the optional fields these tests clear already filled in, except for reminders. Its
// deadline, 2 March 14:00, lies before kNow, so a reminder suggested from it is already in the
// past.
Todo storedTask()
{
    Todo todo;
    todo.id = 7;
    todo.title = QStringLiteral("Call the bank");
    todo.category = 1;
    todo.priority = 3;
    todo.dueDate = QDate(2026, 3, 2);
    // Stored with seconds on purpose: the editor must read this form but send back only hours and
    // minutes.
    todo.dueTime = QStringLiteral("14:00:00");
    todo.estimatedMinutes = 90;
    return todo;
}

// ---- Decisions ------------------------------------------------------------------------------

TEST(EditorSave, OnlyATitleCreatesWithTheDefaults)
{
    // Only the title is set, so the expectations below pin the defaults of Values as well as the
    // way decideSave carries them into the request.
    Values values;
    values.title = QStringLiteral("  Buy milk ");
    const auto action = editor::decideSave(values, Mode::create);
    // get_if gives null when the action holds another alternative, such as a refusal. The
    // assertion then ends the test before anything is dereferenced.
    const auto* created = std::get_if<NewTodo>(&action);
    ASSERT_NE(created, nullptr);
    // The surrounding blanks are trimmed before the title is sent.
    EXPECT_EQ(created->title, QStringLiteral("Buy milk"));
    EXPECT_EQ(created->priority, 2);
    EXPECT_FALSE(created->categoryId.has_value());
    EXPECT_FALSE(created->dueDate.has_value());
    EXPECT_FALSE(created->dueTime.has_value());
    EXPECT_FALSE(created->estimatedMinutes.has_value());
    EXPECT_FALSE(created->autoComplete);
    EXPECT_TRUE(created->reminderTimes.isEmpty());
}

// Each row starts from the stored task, alters at most one field and looks at the resulting
// changes. For an emptied field the rule is a set clear flag together with an empty optional.
TEST(EditorSave, EditSendsEveryFieldAndAClearForEachEmptyOne)
{
    // One row of the table: a name for the failure trace, the edit made to the loaded values, and
    // the check on what would be sent.
    struct Case {
        const char* what;
        std::function<void(Values&)> change;
        std::function<void(const TodoChanges&)> check;
    };
    const Case cases[] = {
        {"no group chosen", [](Values& v) { v.category.reset(); },
         [](const TodoChanges& c) {
             EXPECT_TRUE(c.clearCategory);
             EXPECT_FALSE(c.categoryId.has_value());
         }},
        {"a due time that was never set", [](Values& v) { v.dueTime.reset(); },
         [](const TodoChanges& c) {
             EXPECT_TRUE(c.clearDueTime);
             // Date and time are cleared separately: dropping the time must leave the stored date
             // in place.
             EXPECT_FALSE(c.clearDueDate);
             EXPECT_EQ(c.dueDate, QDate(2026, 3, 2));
         }},
        {"9:05", [](Values& v) { v.dueTime = QTime(9, 5); },
         [](const TodoChanges& c) {
             // The hour is padded to two digits, so QTime(9, 5) goes out as "09:05" and not "9:5".
             EXPECT_EQ(c.dueTime, QStringLiteral("09:05"));
             EXPECT_FALSE(c.clearDueTime);
         }},
        {"stored 14:00:00 unchanged", [](Values&) {},
         [](const TodoChanges& c) {
             // An untouched task is still sent in full. The time loses its seconds on the way, and
             // the 90 minutes go through the form's text "1h 30m" and are parsed back to 90.
             EXPECT_EQ(c.dueTime, QStringLiteral("14:00"));
             EXPECT_EQ(c.estimatedMinutes, 90);
             EXPECT_FALSE(c.clearEstimate || c.clearCategory || c.clearDueDate || c.clearDueTime);
             EXPECT_EQ(c.categoryId, 1);
             EXPECT_EQ(c.priority, 3);
             // The reminder list is present even when it is empty, which is different from leaving
             // it out. The ASSERT is allowed here because the lambda returns void; on failure it
             // leaves the lambda, not the whole test.
             ASSERT_TRUE(c.reminderTimes.has_value());
             EXPECT_TRUE(c.reminderTimes->isEmpty());
             EXPECT_FALSE(c.completed.has_value()) << "ticking is not the editor's business";
         }},
        {"a blank estimate", [](Values& v) { v.estimate = QStringLiteral("   "); },
         [](const TodoChanges& c) {
             // Blanks alone count as no estimate. They must not reach the duration parser as
             // unreadable text and cause a refusal.
             EXPECT_TRUE(c.clearEstimate);
             EXPECT_FALSE(c.estimatedMinutes.has_value());
         }},
        {"no due date", [](Values& v) { v.dueDate.reset(); },
         [](const TodoChanges& c) { EXPECT_TRUE(c.clearDueDate); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Fresh values for each row, so one row's change cannot leak into the next.
        Values values = editor::initialValues(storedTask());
        test.change(values);
        const auto action = editor::decideSave(values, Mode::edit);
        const auto* changes = std::get_if<TodoChanges>(&action);
        ASSERT_NE(changes, nullptr);
        test.check(*changes);
    }
}

// A refusal carries a single message. The first row has both a blank title and an unreadable
// estimate, and must report the title.
TEST(EditorSave, RefusalsNameTheFirstProblem)
{
    struct Case {
        QString title;
        QString estimate;
        QString message;
    };
    const Case cases[] = {
        // The title is looked at first, whatever the estimate says.
        {QStringLiteral("   "), QStringLiteral("soon"), QStringLiteral("Give your task a title.")},
        {QStringLiteral(""), QString(), QStringLiteral("Give your task a title.")},
        {QStringLiteral("Plan"), QStringLiteral("8d"),
         QStringLiteral("That is longer than a week. Split it into smaller tasks.")},
    };
    for (const Case& test : cases) {
        // Both inputs go into the trace, since several rows share the same message and would
        // otherwise look alike in a failure.
        SCOPED_TRACE(test.title.toStdString() + " / " + test.estimate.toStdString());
        Values values;
        values.title = test.title;
        values.estimate = test.estimate;
        const auto action = editor::decideSave(values, Mode::create);
        const auto* refusal = std::get_if<editor::Refusal>(&action);
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(refusal->message, test.message);
    }
    // Every unreadable estimate is refused with the durations code's own message.
    for (const QString& typed : {QStringLiteral("soon"), QStringLiteral("0m"), QStringLiteral("3 weeks")}) {
        Values values;
        values.title = QStringLiteral("Plan");
        values.estimate = typed;
        // The expected text is taken from parseDuration itself instead of being written out here,
        // so rewording a duration message doesn't break this test. It stays empty if nothing is
        // thrown.
        QString expected;
        try {
            (void)parseDuration(typed);
        } catch (const DurationFormatError& error) {
            expected = error.message();
        }
        // Keeps the loop honest: if one of these texts became readable, there would be no message
        // to compare with, and the test should say so plainly.
        ASSERT_FALSE(expected.isEmpty()) << typed.toStdString() << " was expected to be unreadable";
        const auto action = editor::decideSave(values, Mode::create);
        ASSERT_TRUE(std::holds_alternative<editor::Refusal>(action));
        EXPECT_EQ(std::get<editor::Refusal>(action).message, expected);
    }
}

// Reading is lenient: a missing or unreadable part counts as zero. "7" gives 07:00, "xx:30" gives
// 00:30 and "08:yy" gives 08:00, while seconds are ignored.
TEST(EditorValues, StoredDueTimesReadAsHourAndMinute)
{
    const std::pair<const char*, QTime> cases[] = {
        {"14:30:00", QTime(14, 30)}, {"14:30", QTime(14, 30)}, {"9:5", QTime(9, 5)},
        {"7", QTime(7, 0)},          {"xx:30", QTime(0, 30)},  {"08:yy", QTime(8, 0)},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(editor::readDueTime(QString::fromLatin1(text)), expected) << text;
    // Writing is strict where reading is not: always two digits for hour and minute.
    EXPECT_EQ(editor::dueTimeText(QTime(9, 5)), QStringLiteral("09:05"));
}

TEST(EditorValues, ANewTaskAndAStoredOneStartAsTheyAre)
{
    // Without a task the form starts from plain default values, the same ones the title-only save
    // relies on.
    EXPECT_EQ(editor::initialValues(std::nullopt), Values{});
    Todo todo = storedTask();
    todo.reminders = {Reminder{1, QDateTime(QDate(2026, 3, 2), QTime(12, 0))}};
    const Values values = editor::initialValues(todo);
    // 90 minutes become text the user can edit, and that the duration parser reads back as 90.
    EXPECT_EQ(values.estimate, QStringLiteral("1h 30m"));
    EXPECT_EQ(values.dueTime, QTime(14, 0));
    // Only the moments of the stored reminders are carried into the form; their other data is not
    // part of Values.
    EXPECT_EQ(values.reminders, QList<QDateTime>{QDateTime(QDate(2026, 3, 2), QTime(12, 0))});

    EXPECT_EQ(editor::modeFor(std::nullopt), Mode::create);
    // The mode comes from the presence of a task and its access: no task creates, "write" edits,
    // "read" only shows.
    todo.access = QStringLiteral("write");
    EXPECT_EQ(editor::modeFor(todo), Mode::edit);
    todo.access = QStringLiteral("read");
    EXPECT_EQ(editor::modeFor(todo), Mode::readOnly);
    EXPECT_EQ(editor::heading(Mode::readOnly), QStringLiteral("Task details"));
}

// The suggestion is one hour before a deadline, which needs both a date and a time. The stored
// task's deadline is looked at first, then the form's, and with neither it is nine o'clock on the
// day after now.
TEST(EditorReminders, TheSuggestionFollowsTheStoredDeadline)
{
    // Nothing to go by: tomorrow at nine.
    EXPECT_EQ(editor::suggestedReminder(std::nullopt, Values{}, kNow), QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
    // The form's date and time, when both are set, for a task not yet stored.
    Values typed;
    // A deadline of 10 March 08:30 gives 07:30 on the same day.
    typed.dueDate = QDate(2026, 3, 10);
    typed.dueTime = QTime(8, 30);
    EXPECT_EQ(editor::suggestedReminder(std::nullopt, typed, kNow), QDateTime(QDate(2026, 3, 10), QTime(7, 30)));
    // A stored deadline wins over whatever the form has meanwhile.
    EXPECT_EQ(editor::suggestedReminder(storedTask(), typed, kNow), QDateTime(QDate(2026, 3, 2), QTime(13, 0)));
    // A date without a time is no deadline to count back from, so 2 March is ignored and the
    // fallback of 6 March 09:00 applies.
    Todo undated = storedTask();
    undated.dueTime.reset();
    EXPECT_EQ(editor::suggestedReminder(undated, Values{}, kNow), QDateTime(QDate(2026, 3, 6), QTime(9, 0)));
}

TEST(EditorReminders, AddingDropsDuplicatesAndEditingMerges)
{
    // Named in time order, a before b before c, so the expected lists can be read as sorted.
    const QDateTime a(QDate(2026, 3, 6), QTime(8, 0));
    const QDateTime b(QDate(2026, 3, 6), QTime(9, 0));
    const QDateTime c(QDate(2026, 3, 7), QTime(9, 0));
    // The result is sorted even though the list passed in is not: b lands between a and c.
    EXPECT_EQ(editor::addReminder({c, a}, b), (QList<QDateTime>{a, b, c}));
    EXPECT_EQ(editor::addReminder({a, b}, b), (QList<QDateTime>{a, b}));
    // The same instant written in another zone is still a duplicate.
    EXPECT_EQ(editor::addReminder({a}, a.toUTC()).size(), 1);
    // Moving b onto a would leave a twice, so the two merge and the list shrinks to a and c.
    EXPECT_EQ(editor::editReminder({a, b, c}, 1, a), (QList<QDateTime>{a, c}));
    // The edited entry is placed again by time. The first one, moved to 8 March 09:00, ends up
    // last.
    EXPECT_EQ(editor::editReminder({a, b, c}, 0, c.addDays(1)), (QList<QDateTime>{b, c, c.addDays(1)}));
    // Index 3 is past the end of a one-entry list, and the list comes back unchanged instead of
    // gaining c.
    EXPECT_EQ(editor::editReminder({a}, 3, c), QList<QDateTime>{a});
}

// The suffix depends on the whole moment compared with now. The text leaves out the year and uses
// a 24-hour clock.
TEST(EditorReminders, APassedMomentIsMarked)
{
    EXPECT_EQ(editor::reminderMomentText(QDateTime(QDate(2026, 3, 4), QTime(9, 0)), kNow),
              QStringLiteral("Wed, Mar 4 · 09:00  (already passed)"));
    EXPECT_EQ(editor::reminderMomentText(QDateTime(QDate(2026, 3, 6), QTime(18, 15)), kNow),
              QStringLiteral("Fri, Mar 6 · 18:15"));
}

// Chips compare text, not durations: "60m" does not select the "1h" chip although both last
// equally long. A click on the selected chip empties the field, and a click on another replaces
// whatever was there, readable or not.
TEST(EditorChips, ChipsFollowTheTrimmedText)
{
    EXPECT_TRUE(editor::chipSelected(QStringLiteral(" 1h "), QStringLiteral("1h")));
    EXPECT_FALSE(editor::chipSelected(QStringLiteral("60m"), QStringLiteral("1h")));
    EXPECT_EQ(editor::afterChipClick(QStringLiteral("1h"), QStringLiteral("1h")), QString());
    EXPECT_EQ(editor::afterChipClick(QStringLiteral("1h"), QStringLiteral("4h")), QStringLiteral("4h"));
    EXPECT_EQ(editor::afterChipClick(QStringLiteral("weird"), QStringLiteral("15m")), QStringLiteral("15m"));
}

TEST(EditorGroups, AViewOnlyGroupIsOfferedOnlyWhileChosen)
{
    // Only id and access are filled in, since these decide whether a group is offered.
    const auto group = [](std::int64_t id, const char* access) {
        Category made;
        made.id = id;
        made.access = QString::fromLatin1(access);
        return made;
    };
    const Category mine = group(1, "owner");
    const Category viewed = group(5, "read");
    const Category shared = group(4, "write");
    const QList<Category> all{mine, viewed, shared};
    // Reduces the choices to their ids in the order given, so the comparison covers order as well
    // as membership.
    const auto ids = [](const QList<GroupPlace>& groups) {
        QList<std::int64_t> found;
        for (const GroupPlace& each : groups)
            found.append(each.group.id);
        return found;
    };
    // Group 5 is view-only, but it is the task's current group and must stay in the list, or the
    // form could not show the present choice. With group 1 or none chosen it disappears.
    EXPECT_EQ(ids(editor::groupChoices(all, 5)), (QList<std::int64_t>{1, 5, 4}));
    EXPECT_EQ(ids(editor::groupChoices(all, 1)), (QList<std::int64_t>{1, 4}));
    EXPECT_EQ(ids(editor::groupChoices(all, std::nullopt)), (QList<std::int64_t>{1, 4}));
}

// Choices come as a tree walk: each parent comes directly before its children, roots are sorted
// without regard to case ("home" before "Work"), and the shared "ops" follows the user's own
// groups although its name sorts before "Work".
TEST(EditorGroups, ChoicesFollowTheTreeWithFullPathsAndNoViewOnlyGroup)
{
    const auto group = [](std::int64_t id, const char* name, const char* access, std::optional<std::int64_t> parent) {
        Category made;
        made.id = id;
        made.name = QString::fromLatin1(name);
        made.access = QString::fromLatin1(access);
        made.parent = parent;
        return made;
    };
    // In the store's order: children before parents, shared groups first.
    const QList<Category> all{group(8, "ops", "write", std::nullopt), group(3, "Acme", "owner", 2),
                              group(7, "Team", "read", std::nullopt), group(2, "Clients", "owner", 1),
                              group(1, "Work", "owner", std::nullopt), group(6, "home", "owner", std::nullopt)};
    // Each choice is flattened to its depth and path. Acme has parent Clients, which has parent
    // Work, so it reads "2 Work / Clients / Acme". The view-only Team is left out because it is
    // not the chosen group.
    QStringList shown;
    for (const GroupPlace& place : editor::groupChoices(all, std::nullopt))
        shown << QString::number(place.depth) + QLatin1Char(' ') + place.path;
    EXPECT_EQ(shown, (QStringList{QStringLiteral("0 home"), QStringLiteral("0 Work"), QStringLiteral("1 Work / Clients"),
                                  QStringLiteral("2 Work / Clients / Acme"), QStringLiteral("0 ops")}));
}

TEST(EditorValues, PickersOfferLastYearToFiveYearsAhead)
{
    // The range follows whole years, not the day: any date in 2026 should not shift it by days.
    // From 5 March 2026 it starts on 1 January 2025.
    EXPECT_EQ(editor::firstPickableDay(QDate(2026, 3, 5)), QDate(2025, 1, 1));
    // The upper end is the first day of the fifth year ahead, 1 January 2031, and not the end of
    // that year.
    EXPECT_EQ(editor::lastPickableDay(QDate(2026, 3, 5)), QDate(2031, 1, 1));
    // The year is not shown, even for a date outside the current one.
    EXPECT_EQ(editor::dateButtonText(QDate(2025, 3, 4)), QStringLiteral("Tue, Mar 4"));
    EXPECT_EQ(editor::dateButtonText(std::nullopt), QStringLiteral("Date"));
}

// ---- The form -------------------------------------------------------------------------------

class EditorForm : public test::WindowTest {
protected:
    // Animations are off so that sheets and pickers open and close at once, and the tests can
    // check their state right after a click. Signing in makes requests of its own; clearing them
    // leaves only what the editor sends.
    void SetUp() override
    {
        WindowTest::SetUp();
        motion::setEnabled(false);
        session = std::make_unique<FixtureSession>(nullptr, kNow);
        session->signIn();
        session->http.clearRequests();
    }

    void TearDown() override
    {
        // The animation switch outlives the test object, so it is put back for whatever runs next.
        // The session is released last because editors opened in the window were given its app
        // context.
        motion::setEnabled(true);
        WindowTest::TearDown();
        session.reset();
    }

    // Opens the editor in a sheet over the test window: a new task without an argument, otherwise
    // the given one. Each call points sheet at the newest sheet, so earlier ones can no longer be
    // checked through it.
    TodoEditor* open(std::optional<Todo> todo = std::nullopt)
    {
        TodoEditor* editor = showTodoEditor(central, session->app(), std::move(todo));
        editor->setClock([] { return kNow; });
        // The sheet is found as the editor's grandparent widget. If that nesting changes, the cast
        // gives null and the expectation below reports it.
        sheet = qobject_cast<BottomSheet*>(editor->parentWidget()->parentWidget());
        EXPECT_NE(sheet, nullptr);
        return editor;
    }

    // Returns a copy, so a test may alter the task before opening it without touching the
    // session's store.
    [[nodiscard]] Todo task(std::int64_t id) const
    {
        for (const Todo& todo : session->todos.todos()) {
            if (todo.id == id)
                return todo;
        }
        // This records a failure but does not stop the test, which goes on with a default task.
        ADD_FAILURE() << "no demo task " << id;
        return {};
    }

    // The body of the last request of method, as sent.
    [[nodiscard]] QByteArray lastBody(const QString& method) const
    {
        // Requests and bodies are parallel lists, matched by index. The search runs from the end
        // so that a later save hides an earlier one.
        const QStringList& requests = session->http.requests();
        for (qsizetype i = requests.size() - 1; i >= 0; --i) {
            if (requests.at(i).startsWith(method + QLatin1Char(' ')))
                return session->http.bodies().value(i);
        }
        // An empty result means no such request so far. The tests that wait for a save poll for
        // exactly this to change.
        return {};
    }

    // Finds the first open picker or dialog of a type, or null. Both conditions matter because a
    // closed one may remain among the children until it is deleted.
    template<typename T>
    [[nodiscard]] T* shown() const
    {
        for (T* found : central->findChildren<T*>()) {
            if (found->isVisible() && found->isOpen())
                return found;
        }
        return nullptr;
    }

    // Scrolls the form so that a part of it can be clicked where it is drawn.
    static QWidget* reveal(TodoEditor* editor, QWidget* part)
    {
        // Keeps a 40-pixel margin above and below. The part is returned so the call can sit
        // directly inside a mouseClick, which runs after the scrolling.
        if (auto* scroll = editor->findChild<QScrollArea*>())
            scroll->ensureWidgetVisible(part, 0, 40);
        return part;
    }

    // Clicks the first button with exactly this text. A missing one is recorded as a failure
    // without stopping the test.
    static void clickAction(Dialog* dialog, const QString& text)
    {
        for (Button* button : dialog->findChildren<Button*>()) {
            if (button->text() == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no action " << text.toStdString();
    }

    // Waits until the editor has gone (the sheet deletes it once closed).
    static bool gone(QPointer<TodoEditor> editor)
    {
        // Polls for up to three seconds. A deletion requested with deleteLater waits as a posted
        // event, so these are delivered in each round; the QPointer turns null once the editor is
        // destroyed.
        return QTest::qWaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return editor.isNull();
        }, 3000);
    }

    // Owns the signed-in session with its canned service and demo tasks. It has to outlive the
    // editors that use it.
    std::unique_ptr<FixtureSession> session;
    // A guarded pointer, because the sheet can be deleted after closing while the test still asks
    // about it.
    QPointer<BottomSheet> sheet;
};

TEST_F(EditorForm, ANewTaskSavedWithOnlyATitleSendsTheDefaults)
{
    // The service answers with the task as created.
    session->http.answer("POST", QStringLiteral("/todos/"), R"({"id":200,"title":"Buy milk"})");
    // Guarded, since a successful save leads to the editor's deletion and the last check waits for
    // that.
    QPointer<TodoEditor> editor = open();
    EXPECT_EQ(editor->headingLabel()->text(), QStringLiteral("New task"));
    // A task that has not been stored yet offers neither sharing nor files.
    EXPECT_EQ(editor->shareButton(), nullptr);
    EXPECT_EQ(editor->filesSection(), nullptr);
    ASSERT_TRUE(editor->titleField()->editor()->hasFocus()) << "the title takes the keyboard in a new task";

    QTest::keyClicks(editor->titleField()->editor(), QStringLiteral("Buy milk"));
    // The spy is attached before the click so that the signal cannot be missed.
    QSignalSpy saved(editor.data(), &TodoEditor::saved);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(saved.wait(3000)) << editor->error().value_or(QStringLiteral("no error")).toStdString()
                                  << session->http.requests().join(QLatin1Char(',')).toStdString();

    // The exact bytes are compared: fields left empty are sent as explicit nulls or an empty list
    // instead of being left out, and the untouched priority is 2.
    EXPECT_EQ(lastBody(QStringLiteral("POST")),
              QByteArrayLiteral(R"({"title":"Buy milk","notes":"","category":null,"priority":2,"due_date":null,)"
                                R"("due_time":null,"estimated_minutes":null,"auto_complete":false,"reminder_times":[]})"));
    EXPECT_TRUE(gone(editor)) << "a successful save closes the sheet";
}

TEST_F(EditorForm, ANewTaskFromThePlannerOpensWithItsDayTimeAndEstimate)
{
    session->http.answer("POST", QStringLiteral("/todos/"), R"({"id":201,"title":"Plan"})");
    // This deadline lies a year before kNow, so it also shows that a prefilled day in the past is
    // taken as it is.
    const QDateTime deadline(QDate(2025, 3, 6), QTime(15, 30));
    // Opened directly and not through open(), which only takes stored tasks. The clock therefore
    // has to be set here as well, and sheet stays unset.
    QPointer<TodoEditor> editor = showNewTodoEditor(central, session->app(), editor::newTaskAt(deadline, 90));
    editor->setClock([] { return kNow; });
    EXPECT_EQ(editor->headingLabel()->text(), QStringLiteral("New task"));
    // The prefilled values are the starting point for the change check, not changes themselves.
    EXPECT_FALSE(editor->hasChanges()) << "closing it untouched asks nothing";
    EXPECT_EQ(editor->values().dueDate, QDate(2025, 3, 6));
    EXPECT_EQ(editor->values().dueTime, QTime(15, 30));
    EXPECT_EQ(editor->values().estimate, QStringLiteral("1h 30m"));

    QTest::keyClicks(editor->titleField()->editor(), QStringLiteral("Plan"));
    QSignalSpy saved(editor.data(), &TodoEditor::saved);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(saved.wait(3000)) << editor->error().value_or(QStringLiteral("no error")).toStdString();
    const QByteArray body = lastBody(QStringLiteral("POST"));
    EXPECT_TRUE(body.contains(R"("due_date":"2025-03-06","due_time":"15:30","estimated_minutes":90)")) << body.toStdString();
}

TEST_F(EditorForm, ClearingEveryOptionalFieldSendsEveryClear)
{
    TodoEditor* editor = open(task(101));
    EXPECT_EQ(editor->headingLabel()->text(), QStringLiteral("Edit task"));
    ASSERT_NE(editor->shareButton(), nullptr);
    EXPECT_FALSE(editor->titleField()->editor()->hasFocus()) << "only a new task puts the keyboard in the title";
    // The size is asserted first because the lines below take the front row. A lone reminder is
    // labelled as the final one.
    ASSERT_EQ(editor->reminderRows().size(), 1);
    EXPECT_EQ(editor->reminderRows().front()->label(), QStringLiteral("Final reminder"));
    EXPECT_TRUE(editor->reminderRows().front()->passed()) << "the reminder was yesterday at eight";
    EXPECT_EQ(editor->groupDropDown()->label(), QStringLiteral("Work"));

    // "No group" from the drop-down's menu.
    QTest::mouseClick(reveal(editor, editor->groupDropDown()), Qt::LeftButton);
    QMenu* menu = editor->groupDropDown()->menu();
    ASSERT_NE(menu, nullptr);
    // The menu is compared as a whole, order included. A subgroup is indented by three en spaces
    // for its one level of depth, and "No group" comes first.
    QStringList offered;
    for (QAction* action : menu->actions())
        offered << action->text();
    // As the group tree lists them, each by its whole path.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("No group"), QStringLiteral("Home"), QStringLiteral("Work"),
                                    QString(3, QChar(0x2002)) + QStringLiteral("Work / Launch"), QStringLiteral("Family")}))
        << "the view-only group is not offered";
    // Triggers "No group" directly, so the test doesn't depend on where the menu is drawn.
    menu->actions().front()->trigger();
    EXPECT_EQ(editor->groupDropDown()->label(), QStringLiteral("No group"));

    // One button empties both date and time, then hides because nothing is left to clear.
    QTest::mouseClick(reveal(editor, editor->clearDueButton()), Qt::LeftButton);
    EXPECT_EQ(editor->dateButton()->text(), QStringLiteral("Date"));
    EXPECT_EQ(editor->timeButton()->text(), QStringLiteral("Time"));
    EXPECT_FALSE(editor->clearDueButton()->isVisible());
    editor->estimateField()->setText(QString());
    QTest::mouseClick(reveal(editor, editor->reminderRows().front()->removeButton()), Qt::LeftButton);
    EXPECT_TRUE(editor->reminderRows().isEmpty());
    EXPECT_EQ(editor->addReminderButton()->text(), QStringLiteral("Add a reminder"));

    // Ctrl+Return saves from inside the title field, so this path needs no click on the save
    // button.
    QTest::keyClick(editor->titleField()->editor(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!lastBody(QStringLiteral("PATCH")).isEmpty(), 3000);
    // first() needs a match, which the wait above has ensured.
    EXPECT_EQ(session->http.requests().filter(QStringLiteral("PATCH")).first(), QStringLiteral("PATCH /todos/101/"));
    // What was not touched (title, notes and priority 3) is sent again beside the nulls, because
    // an edit carries the whole form and not only the differences.
    EXPECT_EQ(lastBody(QStringLiteral("PATCH")),
              QByteArrayLiteral(R"({"title":"Send the quarterly report","notes":"Numbers from finance first.",)"
                                R"("category":null,"priority":3,"due_date":null,"due_time":null,)"
                                R"("estimated_minutes":null,"auto_complete":false,"reminder_times":[]})"));
}

TEST_F(EditorForm, AStoredTimeShowsInTheDesktopsFormatAndGoesBackAsHoursAndMinutes)
{
    Todo todo = task(103); // a date, never a time
    TodoEditor* editor = open(todo);
    EXPECT_EQ(editor->timeButton()->text(), QStringLiteral("Time"));
    // Nothing was changed, yet saving still sends a request with the full values.
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!lastBody(QStringLiteral("PATCH")).isEmpty(), 3000);
    EXPECT_TRUE(lastBody(QStringLiteral("PATCH")).contains(R"("due_date":"2026-03-05","due_time":null)"));

    // Without this, lastBody would still find the first save's PATCH, and the wait below would end
    // before the second one is sent.
    session->http.clearRequests();
    todo.dueTime = QStringLiteral("14:30:00");
    editor = open(todo);
    // The expected text is built with the desktop's own clock format, so the test holds on 12-hour
    // and 24-hour systems. The request below keeps the 24-hour form either way.
    EXPECT_EQ(editor->timeButton()->text(), clockText(QTime(14, 30), systemClockFormat()));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!lastBody(QStringLiteral("PATCH")).isEmpty(), 3000);
    EXPECT_TRUE(lastBody(QStringLiteral("PATCH")).contains(R"("due_time":"14:30")"));
}

TEST_F(EditorForm, EstimateChipsFollowTheText)
{
    TodoEditor* editor = open();
    // Lists the texts of all checked chips, so the comparisons also show that no second chip stays
    // selected.
    const auto selected = [editor] {
        QStringList on;
        for (ChoiceChip* chip : editor->estimateChips()) {
            if (chip->isChecked())
                on << chip->text();
        }
        return on;
    };
    QTest::keyClicks(editor->estimateField()->editor(), QStringLiteral("1h"));
    EXPECT_EQ(selected(), QStringList{QStringLiteral("1h")});
    // Text set by code must update the chips just as typing does. "60m" matches no chip's text, so
    // "1h" is released.
    editor->estimateField()->setText(QStringLiteral("60m"));
    EXPECT_TRUE(selected().isEmpty());

    // The fourth chip is the one for "2h", as the field's text confirms after the click.
    ChoiceChip* twoHours = editor->estimateChips().at(3);
    QTest::mouseClick(reveal(editor, twoHours), Qt::LeftButton);
    EXPECT_EQ(editor->estimateField()->text(), QStringLiteral("2h"));
    EXPECT_EQ(selected(), QStringList{QStringLiteral("2h")});
    QTest::mouseClick(reveal(editor, twoHours), Qt::LeftButton);
    EXPECT_EQ(editor->estimateField()->text(), QString()) << "a click on the chosen chip empties the field";
    EXPECT_TRUE(selected().isEmpty());
}

TEST_F(EditorForm, RefusalsAndFailedSavesKeepEverythingTyped)
{
    TodoEditor* editor = open();
    // Both fields are wrong at once, and the title's message must win, as in the decision table.
    QTest::keyClicks(editor->titleField()->editor(), QStringLiteral("   "));
    QTest::keyClicks(editor->estimateField()->editor(), QStringLiteral("soon"));
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    EXPECT_EQ(editor->error(), QStringLiteral("Give your task a title."));
    EXPECT_TRUE(editor->errorBanner()->isVisible());
    EXPECT_FALSE(editor->isSaving());

    // The service now turns the creation down with a 403. The detail text from its answer is what
    // the user should see.
    session->http.answer("POST", QStringLiteral("/todos/"), R"({"detail":"Your plan allows 100 open tasks."})", 403);
    editor->titleField()->setText(QStringLiteral("Water the plants"));
    editor->notesField()->setText(QStringLiteral("The ferns too"));
    editor->estimateField()->setText(QStringLiteral("45m"));
    // A click in the middle of the third segment, index 2, picks priority 3.
    QTest::mouseClick(editor->priorityControl(), Qt::LeftButton,
                      {}, editor->priorityControl()->segmentRect(2).center());
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    // These two checks run before the event loop delivers the answer, so they see the state while
    // the save is still under way.
    EXPECT_FALSE(editor->errorBanner()->isVisible()) << "the old error goes as the save starts";
    EXPECT_TRUE(editor->saveButton()->isBusy());
    QTRY_COMPARE_WITH_TIMEOUT(editor->error(), std::optional(QStringLiteral("Your plan allows 100 open tasks.")), 3000);

    EXPECT_FALSE(editor->isSaving());
    EXPECT_FALSE(editor->saveButton()->isBusy());
    EXPECT_TRUE(sheet && sheet->isOpen());
    // All of it was entered after the refusal and must survive the failed request, so that the
    // user can simply try again.
    const Values kept = editor->values();
    EXPECT_EQ(kept.title, QStringLiteral("Water the plants"));
    EXPECT_EQ(kept.notes, QStringLiteral("The ferns too"));
    EXPECT_EQ(kept.estimate, QStringLiteral("45m"));
    EXPECT_EQ(kept.priority, 3);
}

TEST_F(EditorForm, AViewOnlyTaskIsShownButNotChangeable)
{
    TodoEditor* editor = open(task(106));
    EXPECT_EQ(editor->mode(), Mode::readOnly);
    EXPECT_EQ(editor->headingLabel()->text(), QStringLiteral("Task details"));
    ASSERT_NE(editor->viewOnlyLine(), nullptr);
    EXPECT_EQ(editor->viewOnlyLine()->text(), QStringLiteral("Riley Chen shared this with you as view-only."));
    EXPECT_EQ(editor->saveButton(), nullptr);
    EXPECT_EQ(editor->shareButton(), nullptr);
    ASSERT_NE(editor->attachmentList(), nullptr);
    EXPECT_TRUE(editor->attachmentList()->readOnly()) << "files of a view-only task have no add or remove";

    // Typing and clicking are tried on purpose: neither may alter a value or open a picker, which
    // hasChanges confirms below.
    QTest::keyClicks(editor->titleField()->editor(), QStringLiteral("x"));
    QTest::mouseClick(reveal(editor, editor->dateButton()), Qt::LeftButton);
    EXPECT_EQ(shown<DatePicker>(), nullptr);
    EXPECT_FALSE(editor->hasChanges());
    QTest::keyClick(editor, Qt::Key_Escape);
    // The sheet may already have been deleted at this point, and that counts as closed too.
    EXPECT_FALSE(sheet && sheet->isOpen()) << "nothing changed, so Esc closes without a question";
}

TEST_F(EditorForm, ATaskSharedForWritingIsEditedButNotShared)
{
    TodoEditor* editor = open(task(105));
    EXPECT_EQ(editor->mode(), Mode::edit);
    // Editing and sharing are separate rights: task 101 opens in the same mode but does have a
    // share button.
    EXPECT_EQ(editor->shareButton(), nullptr);
    EXPECT_EQ(editor->groupDropDown()->label(), QStringLiteral("Family"));
    ASSERT_NE(editor->attachmentList(), nullptr);
    EXPECT_FALSE(editor->attachmentList()->readOnly());
}

TEST_F(EditorForm, TheDatePickerSetsTheDateAndCancellingChangesNothing)
{
    TodoEditor* editor = open();
    QTest::mouseClick(reveal(editor, editor->dateButton()), Qt::LeftButton);
    DatePicker* picker = shown<DatePicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(sheet->isOpen()) << "the sheet stays open behind the picker";
    EXPECT_EQ(picker->current(), kNow.date()) << "a task with no date starts at today";
    // Right moves one day on, from 5 to 6 March, and Return accepts it.
    QTest::keyClick(picker->grid(), Qt::Key_Right);
    QTest::keyClick(picker->grid(), Qt::Key_Return);
    EXPECT_EQ(editor->dateButton()->text(), QStringLiteral("Fri, Mar 6"));
    EXPECT_TRUE(editor->clearDueButton()->isVisible());
    EXPECT_TRUE(editor->dateButton()->hasFocus()) << "the keyboard returns to the button";

    QTest::mouseClick(reveal(editor, editor->dateButton()), Qt::LeftButton);
    picker = shown<DatePicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->current(), QDate(2026, 3, 6));
    // Page Down moves the picker's day away first, so that Esc has something to throw away.
    QTest::keyClick(picker->grid(), Qt::Key_PageDown);
    QTest::keyClick(picker->grid(), Qt::Key_Escape);
    EXPECT_EQ(editor->dateButton()->text(), QStringLiteral("Fri, Mar 6"));
    EXPECT_TRUE(sheet->isOpen()) << "Esc in the picker leaves the sheet alone";

    // A time alone is allowed; then the note about a reminder at the due time appears.
    EXPECT_FALSE(editor->dueReminderNote()->isVisible());
    QTest::mouseClick(reveal(editor, editor->timeButton()), Qt::LeftButton);
    auto* clock = shown<TimePicker>();
    ASSERT_NE(clock, nullptr);
    clock->field()->setText(QStringLiteral("9:05"));
    QTest::keyClick(clock->field()->editor(), Qt::Key_Return);
    EXPECT_EQ(editor->values().dueTime, QTime(9, 5));
    EXPECT_TRUE(editor->dueReminderNote()->isVisible());
}

TEST_F(EditorForm, AddingAReminderWalksThroughDateAndTimeFromTheSuggestion)
{
    TodoEditor* editor = open();
    EXPECT_EQ(editor->remindersNote()->text(),
              QStringLiteral("Add as many as you need. The last one is the final reminder."));
    // Adds one reminder the given number of days after the suggested day, keeping the suggested
    // time. It reports a missing picker by returning false, because ASSERT macros work only in
    // functions that return void; the callers assert the result.
    const auto addAt = [&](int daysLater) {
        QTest::mouseClick(reveal(editor, editor->addReminderButton()), Qt::LeftButton);
        DatePicker* day = shown<DatePicker>();
        if (!day)
            return false;
        // The form has no deadline, so the suggestion stays at 6 March 09:00 for each call,
        // whatever has been added before.
        EXPECT_EQ(day->current(), QDate(2026, 3, 6)) << "the suggestion is tomorrow";
        for (int i = 0; i < daysLater; ++i)
            QTest::keyClick(day->grid(), Qt::Key_Right);
        QTest::keyClick(day->grid(), Qt::Key_Return);
        TimePicker* time = shown<TimePicker>();
        if (!time)
            return false;
        // The field shows the time in the picker's own format, so it is read back with that format
        // before comparing.
        EXPECT_EQ(readClockTime(time->field()->text(), time->format()), QTime(9, 0));
        QTest::keyClick(time->field()->editor(), Qt::Key_Return);
        return true;
    };
    // The later day, 7 March, is added first and 6 March second, so the list below is in order
    // only if the form sorts it. The third call repeats 7 March and must add nothing.
    ASSERT_TRUE(addAt(1));
    ASSERT_TRUE(addAt(0));
    ASSERT_TRUE(addAt(1)) << "a moment already in the list";
    EXPECT_EQ(editor->values().reminders, (QList<QDateTime>{QDateTime(QDate(2026, 3, 6), QTime(9, 0)),
                                                           QDateTime(QDate(2026, 3, 7), QTime(9, 0))}));
    ASSERT_EQ(editor->reminderRows().size(), 2);
    // Labels follow the position in time: the last row is the final reminder, although it was the
    // first one added.
    EXPECT_EQ(editor->reminderRows().at(0)->label(), QStringLiteral("1st reminder"));
    EXPECT_EQ(editor->reminderRows().at(1)->label(), QStringLiteral("Final reminder"));
    EXPECT_EQ(editor->reminderRows().at(0)->momentText(), QStringLiteral("Fri, Mar 6 · 09:00"));
    EXPECT_EQ(editor->addReminderButton()->text(), QStringLiteral("Add another reminder"));
    EXPECT_FALSE(editor->remindersNote()->isVisible());

    // Editing the second onto the first merges them; cancelling the time changes nothing.
    QTest::mouseClick(reveal(editor, editor->reminderRows().at(1)), Qt::LeftButton, {}, QPoint(30, 20));
    DatePicker* day = shown<DatePicker>();
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->current(), QDate(2026, 3, 7));
    QTest::keyClick(day->grid(), Qt::Key_Left);
    QTest::keyClick(day->grid(), Qt::Key_Return);
    TimePicker* time = shown<TimePicker>();
    ASSERT_NE(time, nullptr);
    // Esc in the second step also drops the day already picked in the first. Both rows stay as
    // they were.
    QTest::keyClick(time->field()->editor(), Qt::Key_Escape);
    EXPECT_EQ(editor->reminderRows().size(), 2);
    QTest::mouseClick(reveal(editor, editor->reminderRows().at(1)), Qt::LeftButton, {}, QPoint(30, 20));
    QTest::keyClick(shown<DatePicker>()->grid(), Qt::Key_Left);
    QTest::keyClick(shown<DatePicker>()->grid(), Qt::Key_Return);
    QTest::keyClick(shown<TimePicker>()->field()->editor(), Qt::Key_Return);
    // The second reminder moved from 7 to 6 March at the same hour, which equals the first, so one
    // entry remains.
    EXPECT_EQ(editor->values().reminders, QList<QDateTime>{QDateTime(QDate(2026, 3, 6), QTime(9, 0))});
}

TEST_F(EditorForm, AStoredTasksSuggestionIsAnHourBeforeItsStoredDeadline)
{
    Todo todo = storedTask();
    TodoEditor* editor = open(todo);
    // Move the form's date away first: the suggestion stays with the stored deadline.
    QTest::mouseClick(reveal(editor, editor->dateButton()), Qt::LeftButton);
    // Page Down moves one month on, from 2 March to 2 April.
    QTest::keyClick(shown<DatePicker>()->grid(), Qt::Key_PageDown);
    QTest::keyClick(shown<DatePicker>()->grid(), Qt::Key_Return);
    EXPECT_EQ(editor->values().dueDate, QDate(2026, 4, 2));
    // An hour before the stored 2 March 14:00. Had it followed the form, it would be 2 April
    // 13:00.
    EXPECT_EQ(editor->_suggestedReminder(), QDateTime(QDate(2026, 3, 2), QTime(13, 0)));

    // Both steps are accepted as suggested. A moment in the past is not refused, only marked as
    // passed in its row.
    QTest::mouseClick(reveal(editor, editor->addReminderButton()), Qt::LeftButton);
    QTest::keyClick(shown<DatePicker>()->grid(), Qt::Key_Return);
    QTest::keyClick(shown<TimePicker>()->field()->editor(), Qt::Key_Return);
    ASSERT_EQ(editor->reminderRows().size(), 1);
    EXPECT_TRUE(editor->reminderRows().front()->passed());
    EXPECT_EQ(editor->reminderRows().front()->momentText(), QStringLiteral("Mon, Mar 2 · 13:00  (already passed)"));
}

TEST_F(EditorForm, ClosingWithChangesAsksFirst)
{
    // Unchanged: Esc closes at once.
    QPointer<TodoEditor> editor = open(task(102));
    QTest::keyClick(editor.data(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isOpen());
    EXPECT_EQ(shown<Dialog>(), nullptr);
    // The first editor must be gone before the second opens, so that what follows concerns the new
    // one alone.
    ASSERT_TRUE(gone(editor));

    editor = open(task(102));
    // Typed at the end of the existing title, which makes it "Review the launch checklist today".
    QTest::keyClicks(editor->titleField()->editor(), QStringLiteral(" today"));

    // Esc asks; "Keep editing" stays with everything typed.
    QTest::keyClick(editor->titleField()->editor(), Qt::Key_Escape);
    Dialog* question = shown<Dialog>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(editor->discardQuestion(), question);
    clickAction(question, QStringLiteral("Keep editing"));
    EXPECT_TRUE(sheet->isOpen());
    EXPECT_EQ(editor->values().title, QStringLiteral("Review the launch checklist today"));

    // A click on the scrim asks; Esc in the question keeps editing.
    QTest::mouseClick(sheet.data(), Qt::LeftButton, {}, QPoint(10, 10));
    question = shown<Dialog>();
    ASSERT_NE(question, nullptr);
    QTest::keyClick(question, Qt::Key_Escape);
    EXPECT_TRUE(sheet->isOpen());

    // Dragging the sheet down asks too, and the sheet springs back.
    QWidget* panel = sheet->panel();
    // A point 8 pixels below the panel's top edge, at mid-width. Dragging 300 pixels down from
    // there is far enough to ask for closing.
    const QPoint handle(panel->width() / 2, 8);
    QTest::mousePress(panel, Qt::LeftButton, {}, handle);
    QTest::mouseMove(panel, handle + QPoint(0, 300));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, handle + QPoint(0, 300));
    EXPECT_TRUE(sheet->isOpen());
    // With animations off the sheet is back in place at once, with no need to wait for the spring.
    EXPECT_EQ(sheet->dragOffset(), 0);
    question = shown<Dialog>();
    ASSERT_NE(question, nullptr);
    clickAction(question, QStringLiteral("Discard"));
    EXPECT_FALSE(sheet->isOpen());
    EXPECT_TRUE(gone(editor));
    // Covers the whole test: neither the unchanged close nor the discarded edit has sent a save.
    EXPECT_TRUE(session->http.requests().filter(QStringLiteral("PATCH")).isEmpty());
}

TEST_F(EditorForm, ShareClosesTheEditorAndOpensSharingForTheTask)
{
    // Records what the share handler was given, so it can be checked after the click.
    struct Call {
        QString title;
        std::optional<std::int64_t> groupId;
        std::optional<std::int64_t> taskId;
    };
    std::optional<Call> call;
    // A copy of the context, so the replaced handler affects only this editor. That is also why
    // the editor is opened directly here: open() would pass the session's own context.
    AppContext app = session->app();
    app.share = [&call](QWidget*, const QString& title, std::optional<std::int64_t> group,
                        std::optional<std::int64_t> taskId) { call = Call{title, group, taskId}; };
    TodoEditor* editor = showTodoEditor(central, app, task(104));
    sheet = qobject_cast<BottomSheet*>(editor->parentWidget()->parentWidget());
    ASSERT_NE(editor->shareButton(), nullptr);
    EXPECT_EQ(editor->shareButton()->toolTip(), QStringLiteral("Share this task"));
    QTest::mouseClick(editor->shareButton(), Qt::LeftButton);
    // The optional stays empty until the handler runs, so this tells a call that never came from
    // one with wrong arguments.
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->title, QStringLiteral("Plan the team offsite"));
    // A task is shared by its own id, so the group id stays empty.
    EXPECT_FALSE(call->groupId.has_value());
    EXPECT_EQ(call->taskId, 104);
    EXPECT_FALSE(sheet->isOpen());
}

TEST_F(EditorForm, TabWalksTheFormInOrder)
{
    TodoEditor* editor = open();
    QWidget* focus = editor->titleField()->editor();
    // The button that clears the due date is not among the stops, because it is hidden while a new
    // task has neither date nor time.
    const QList<QWidget*> expected{editor->notesField()->editor(), editor->priorityControl(),
                                   editor->groupDropDown(),       editor->dateButton(),
                                   editor->timeButton(),          editor->autoCompleteSwitch()->toggle(),
                                   editor->estimateField()->editor()};
    for (QWidget* next : expected) {
        // Each Tab goes to the widget that has the focus now, so the walk follows the real focus
        // chain and a failure names the class it landed on.
        QTest::keyClick(focus, Qt::Key_Tab);
        focus = QApplication::focusWidget();
        EXPECT_EQ(focus, next) << (focus ? focus->metaObject()->className() : "nothing");
    }
}

} // namespace
} // namespace orvel
