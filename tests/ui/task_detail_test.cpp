// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/task_detail.h"

#include "providers/todo_provider.h"
#include "providers/undo_queue.h"
#include "served_tasks.h"
#include "support/qt_printers.h"
#include "theme/text_label.h"
#include "theme/tones.h"
#include "ui/bottom_sheet.h"
#include "ui/button.h"
#include "ui/chip.h"
#include "ui/dialog.h"
#include "ui/icon_button.h"
#include "ui/toast.h"
#include "window_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>

namespace orvel {
namespace {

const QDateTime kNow(QDate(2025, 3, 4), QTime(14, 30));

Todo task(std::int64_t id, const QString& title)
{
    Todo todo;
    todo.id = id;
    todo.title = title;
    return todo;
}

// The texts of the visible widgets of type W under root.
template<typename W>
QStringList textsOf(const QWidget* root)
{
    QStringList texts;
    for (W* widget : root->findChildren<W*>()) {
        // isVisibleTo(root) asks whether the widget would show if root did, so a widget hidden by
        // itself or by a parent below root is left out even when root is not on screen. The texts
        // keep the order of findChildren, so comparing with a list checks the order too.
        if (widget->isVisibleTo(root))
            texts.append(widget->text());
    }
    return texts;
}

QStringList buttons(const QWidget* root)
{
    return textsOf<Button>(root);
}

QStringList marks(const QWidget* root)
{
    return textsOf<Chip>(root);
}

// Gives null when no visible button has the text, which is how tests check that an action is
// missing. The root matters: both the detail and its dialog have a "Delete", and searching from
// one of them finds the right button.
Button* buttonNamed(const QWidget* root, const QString& text)
{
    for (Button* button : root->findChildren<Button*>()) {
        if (button->text() == text && button->isVisibleTo(root))
            return button;
    }
    return nullptr;
}

// The value of a fact row, or nothing when the row is not shown.
std::optional<QString> fact(const QWidget* root, const QString& caption)
{
    // The row is found by object name, for example "fact-Due". Visibility is not looked at, so a
    // fact that should not show has to be absent from the tree, not just hidden.
    auto* row = root->findChild<QWidget*>(QStringLiteral("fact-") + caption);
    if (!row)
        return std::nullopt;
    auto* value = row->findChild<TextLabel*>(QStringLiteral("value"));
    return value ? std::optional(value->text()) : std::nullopt;
}

class TaskDetailTest : public test::WindowTest {
protected:
    // The layout hands the view to the column's parent widget, which deletes it with the window
    // unless a test deletes it earlier. The close callback captures the fixture and does no more
    // than count, so a view that asks to be closed stays in place and can still be examined.
    TaskDetail* dock(const Todo& todo, QDateTime now = kNow)
    {
        auto* detail = new TaskDetail(served.app(), todo, [this] { ++closes; }, true);
        detail->setClock([now] { return now; });
        detail->setFixedWidth(340);
        column->addWidget(detail);
        // Lets pending layout and update events run before a test reads texts or sizes.
        QApplication::processEvents();
        return detail;
    }

    // The dialog asking about the deletion, once it is open.
    Dialog* deleteQuestion()
    {
        // The search starts at central and not at the detail, because the question is laid over
        // the whole window.
        Dialog* dialog = central->findChild<Dialog*>();
        if (dialog) {
            QSignalSpy opened(dialog, &Overlay::opened);
            // A dialog that is not open, or is already going away, is handed back without waiting
            // for a signal.
            if (!dialog->isOpen() || dialog->isDismissing())
                return dialog;
            // The result is ignored: after at most half a second the dialog is returned whether or
            // not the signal came.
            opened.wait(500);
        }
        return dialog;
    }

    // GoogleTest builds a new fixture for each test, so the store, the recorded requests and
    // closes start fresh. Inside a loop within one test they carry over.
    test::ServedTasks served{kNow};
    int closes = 0;
};

TEST_F(TaskDetailTest, AViewOnlyTaskHasItsMarkNoActionsAndFilesToSaveOnly)
{
    Todo todo = task(5, QStringLiteral("Team offsite"));
    todo.access = QStringLiteral("read");
    todo.ownerName = QStringLiteral("Mira");
    todo.priority = 3;
    todo.priorityLabel = QStringLiteral("High");
    todo.attachments = {Attachment{7, QStringLiteral("agenda.pdf"), QStringLiteral("12 KB"),
                                   QStringLiteral("application/pdf"), QString()}};
    TaskDetail* detail = dock(todo);

    EXPECT_EQ(marks(detail), (QStringList{QStringLiteral("High"), QStringLiteral("View only")}));
    EXPECT_EQ(detail->findChild<TextLabel*>(QStringLiteral("owner"))->text(), QStringLiteral("Added by Mira"));
    EXPECT_EQ(buttons(detail), QStringList()) << "neither the add button nor any action";
    QStringList fileActions;
    // Visibility is not filtered here, so even a hidden remove button would add its tooltip and
    // fail the comparison.
    for (IconButton* button : detail->attachments()->findChildren<IconButton*>())
        fileActions.append(button->toolTip());
    EXPECT_EQ(fileActions, (QStringList{QStringLiteral("Save a copy"), QStringLiteral("Save as…")}));
}

TEST_F(TaskDetailTest, ACompletedTaskIsDoneCanBeReopenedAndDoesNotFinishByItself)
{
    Todo todo = task(5, QStringLiteral("Renew passport"));
    todo.completed = true;
    todo.autoComplete = true;
    todo.dueDate = QDate(2025, 3, 5);
    TaskDetail* detail = dock(todo);

    EXPECT_EQ(marks(detail), (QStringList{QStringLiteral("Medium"), QStringLiteral("Done")}));
    EXPECT_EQ(buttons(detail), (QStringList{QStringLiteral("Attach a file"), QStringLiteral("Edit"),
                                            QStringLiteral("Reopen"), QStringLiteral("Share"), QStringLiteral("Delete")}));
    // The task is set to finish by itself and has a deadline, so the missing row can come just
    // from its being completed. The second view below differs in that one flag and does show the
    // row.
    EXPECT_EQ(fact(detail, QStringLiteral("Finishes")), std::nullopt);
    auto* title = detail->findChild<TextLabel*>(QStringLiteral("title"));
    EXPECT_TRUE(title->font().strikeOut());
    EXPECT_EQ(title->tint(), Tint(PaletteRole::faint));

    todo.completed = false;
    // This view is docked next to the first one. The lookups that follow start at it, so they do
    // not pick up texts from the completed view.
    TaskDetail* open = dock(todo);
    EXPECT_EQ(fact(open, QStringLiteral("Finishes")), QStringLiteral("by itself when the deadline passes"));
    EXPECT_NE(buttonNamed(open, QStringLiteral("Mark done")), nullptr);
}

TEST_F(TaskDetailTest, FactsReadAsTheyShould)
{
    struct Case {
        const char* what;
        std::optional<QDate> date;
        std::optional<QString> time;
        std::optional<int> estimate;
        std::optional<QString> due;
        std::optional<QString> when;
        bool lateColour;
    };
    const QDate today(2025, 3, 4);
    // "When" counts back from the deadline by the estimate: due 14:30 with 45 minutes gives 13:45
    // to 14:30. Without an estimate 30 minutes are taken, so 18:00 gives 17:30 to 18:00, and
    // without a time the span ends at 17:00; both are marked as assumed. A task is late from the
    // very minute it is due: with the clock at 14:30, a deadline of 14:30 is late and 14:31 is
    // not. Times are accepted with or without seconds.
    const Case cases[] = {
        {"no date", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
        {"a date without a time", QDate(2025, 3, 7), std::nullopt, std::nullopt, QStringLiteral("Fri 7 Mar 2025"),
         QStringLiteral("Fri 7 Mar, 16:30 to 17:00  (assumed)"), false},
        {"due now", today, QStringLiteral("14:30:00"), 45, QStringLiteral("Tue 4 Mar 2025 at 14:30  ·  late"),
         QStringLiteral("Tue 4 Mar, 13:45 to 14:30"), true},
        {"due a minute from now", today, QStringLiteral("14:31"), 60, QStringLiteral("Tue 4 Mar 2025 at 14:31"),
         QStringLiteral("Tue 4 Mar, 13:31 to 14:31"), false},
        {"a time but no estimate", today, QStringLiteral("18:00"), std::nullopt,
         QStringLiteral("Tue 4 Mar 2025 at 18:00"), QStringLiteral("Tue 4 Mar, 17:30 to 18:00  (assumed)"), false},
        {"yesterday without a time", QDate(2025, 3, 3), std::nullopt, std::nullopt,
         QStringLiteral("Mon 3 Mar 2025  ·  late"), QStringLiteral("Mon 3 Mar, 16:30 to 17:00  (assumed)"), true},
    };
    for (const Case& c : cases) {
        Todo todo = task(5, QString::fromLatin1(c.what));
        todo.dueDate = c.date;
        todo.dueTime = c.time;
        todo.estimatedMinutes = c.estimate;
        TaskDetail* detail = dock(todo);
        EXPECT_EQ(fact(detail, QStringLiteral("Due")), c.due) << c.what;
        EXPECT_EQ(fact(detail, QStringLiteral("When")), c.when) << c.what;
        if (c.due) {
            auto* due = detail->findChild<QWidget*>(QStringLiteral("fact-Due"))->findChild<TextLabel*>(QStringLiteral("value"));
            // Compares two truth values, so the rose tint must be there for a late task and must
            // not be there for one that is on time.
            EXPECT_EQ(due->tint() == Tint(QColor::fromRgba(tone::rose)), c.lateColour) << c.what;
        }
        // Removes the view from the column before the next case, so the views do not pile up in
        // the window.
        delete detail;
    }
}

TEST_F(TaskDetailTest, GroupEstimateNotesAndOwnerShowOnlyWhenSet)
{
    Todo bare = task(5, QStringLiteral("Plain"));
    TaskDetail* plain = dock(bare);
    // A task with no optional field set must leave out the rows entirely, since fact() would
    // return a value even for an empty row.
    for (const char* caption : {"Group", "Due", "Estimate", "Finishes", "When"})
        EXPECT_EQ(fact(plain, QString::fromLatin1(caption)), std::nullopt) << caption;
    EXPECT_EQ(plain->findChild<TextLabel*>(QStringLiteral("notes")), nullptr);
    EXPECT_EQ(plain->findChild<TextLabel*>(QStringLiteral("owner")), nullptr);

    Todo full = bare;
    full.categoryName = QStringLiteral("Home");
    full.categoryColor = QStringLiteral("#f43f5e");
    full.estimatedMinutes = 90;
    full.notes = QStringLiteral("Bring <b>both</b> forms\nand the old card");
    TaskDetail* detail = dock(full);
    EXPECT_EQ(fact(detail, QStringLiteral("Group")), QStringLiteral("Home"));
    // 90 minutes are one full hour and 30 left over.
    EXPECT_EQ(fact(detail, QStringLiteral("Estimate")), QStringLiteral("1h 30m"));
    // Notes are text, never markup.
    auto* notes = detail->findChild<TextLabel*>(QStringLiteral("notes"));
    ASSERT_NE(notes, nullptr);
    // The notes label holds text that has already been escaped, so the tags the user typed appear
    // in it as entities and come out on screen as typed.
    EXPECT_TRUE(notes->text().contains(QStringLiteral("&lt;b&gt;both&lt;/b&gt;")));
}

TEST_F(TaskDetailTest, TextFromTheServiceIsNeverReadAsMarkup)
{
    Todo todo = task(5, QStringLiteral("<i>Call</i> the bank"));
    todo.access = QStringLiteral("read");
    todo.categoryName = QStringLiteral("<b>Home</b>");
    todo.ownerName = QStringLiteral("<u>Sam</u>");
    // An image tag is a telling case: a label that took it as rich text could try to load the
    // named file from the disk.
    todo.notes = QStringLiteral("<img src=\"file:///etc/hostname\">");
    todo.attachments = {Attachment{7, QStringLiteral("<a href=\"x\">a.pdf</a>"), QStringLiteral("<s>1 KB</s>"),
                                   QStringLiteral("application/pdf"), QString()}};
    TaskDetail* detail = dock(todo);

    int marked = 0;
    for (TextLabel* label : detail->findChildren<TextLabel*>()) {
        // This is the same guess Qt makes for labels with automatic text format. A label whose
        // text passes it would be rendered as markup unless its format is set to plain text, which
        // is what the loop demands.
        if (!Qt::mightBeRichText(label->text()))
            continue;
        ++marked;
        // The notes are the exception, because they are shown as rich text built from escaped
        // input. For them the check is that no raw tag survived.
        if (label->objectName() == QLatin1String("notes"))
            EXPECT_FALSE(label->text().contains(QStringLiteral("<img"))) << "the notes are escaped";
        else
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    // Without the count the loop would also pass if the texts were missing or had lost their tags,
    // since nothing would have been checked.
    EXPECT_EQ(marked, 6) << "title, group, owner, notes, file name and size";
}

TEST_F(TaskDetailTest, RemindersAreListedInOrderWithTheirLabels)
{
    Todo todo = task(5, QStringLiteral("Dentist"));
    // The hour serves as the id as well, which keeps the three ids distinct.
    for (int hour : {8, 12, 16})
        todo.reminders.append(Reminder{hour, QDateTime(QDate(2025, 3, 6), QTime(hour, 15))});
    TaskDetail* detail = dock(todo);

    QStringList lines;
    for (QWidget* line : detail->findChildren<QWidget*>(QStringLiteral("reminder"))) {
        lines.append(line->findChild<TextLabel*>(QStringLiteral("moment"))->text() + QStringLiteral(" | ")
                     + line->findChild<TextLabel*>(QStringLiteral("label"))->text());
    }
    // The label depends on the place in the list and on its length: the third of three is called
    // final and not "3rd".
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Thu 6 Mar, 08:15 | 1st reminder"),
                                  QStringLiteral("Thu 6 Mar, 12:15 | 2nd reminder"),
                                  QStringLiteral("Thu 6 Mar, 16:15 | Final reminder")}));
}

// The two raw strings join into one array holding a single task. Its id of 5 reappears in the
// request paths below, and its title occurs once, so tests can make a renamed copy with a plain
// replace.
constexpr char kOneTask[] =
    R"([{"id":5,"title":"Call the bank","priority":2,"priority_label":"Medium","access":"owner",)"
    R"("completed":false,"reminders":[],"attachments":[]}])";

TEST_F(TaskDetailTest, DeletingAsksAndOnlyAYesDeletesAndCloses)
{
    enum class Answer { confirm, keep, escape };
    for (Answer answer : {Answer::keep, Answer::escape, Answer::confirm}) {
        // Loads the task again for each round and then forgets the requests that the loading
        // itself made. Whatever the peer has recorded later is therefore due to the answer given.
        // closes is reset too, as the three rounds share one fixture.
        served.serve(kOneTask);
        served.peer.clearRequests();
        closes = 0;
        TaskDetail* detail = dock(served.state.todos.todos().front());

        QTest::mouseClick(buttonNamed(detail, QStringLiteral("Delete")), Qt::LeftButton);
        Dialog* dialog = deleteQuestion();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(textsOf<Button>(dialog), (QStringList{QStringLiteral("Keep it"), QStringLiteral("Delete")}));
        // Connected before the answer is given, so a dialog that goes away quickly is not missed.
        QSignalSpy dismissed(dialog, &Overlay::dismissed);
        switch (answer) {
        case Answer::confirm:
            QTest::mouseClick(buttonNamed(dialog, QStringLiteral("Delete")), Qt::LeftButton);
            break;
        case Answer::keep:
            QTest::mouseClick(buttonNamed(dialog, QStringLiteral("Keep it")), Qt::LeftButton);
            break;
        case Answer::escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        }
        ASSERT_TRUE(dismissed.wait(2000));
        if (answer == Answer::confirm) {
            // Polls, because the close callback may run after the dialog has been dismissed.
            EXPECT_TRUE(QTest::qWaitFor([&] { return closes == 1; }, 2000));
            EXPECT_TRUE(served.state.todos.todos().isEmpty());
            // Held back while its toast offers to undo it; sent once that is over.
            EXPECT_TRUE(served.peer.requests().isEmpty());
            ASSERT_NE(Toast::current(central), nullptr);
            EXPECT_EQ(Toast::current(central)->text(), QStringLiteral("Task deleted"));
            // Ends the undo period at once instead of waiting for the toast to run out. The
            // request then goes out through the event loop, so the next line polls for it.
            UndoQueue::of(served.state.todos).commit();
            EXPECT_TRUE(QTest::qWaitFor([&] { return served.requests("DELETE", "/api/todos/5/").size() == 1; }, 2000));
        } else {
            // Gives a deletion or a close that was wrongly queued the chance to happen, so the
            // checks below would see it.
            QApplication::processEvents();
            EXPECT_EQ(closes, 0);
            EXPECT_TRUE(served.peer.requests().isEmpty());
            EXPECT_EQ(served.state.todos.todos().size(), 1);
        }
        // The callback just counts, so the view is still in the column even after a confirmed
        // deletion and has to be removed before the next round looks for its buttons.
        delete detail;
    }
}

TEST_F(TaskDetailTest, AFailedDeletionBringsTheTaskBackAtTheNextLoad)
{
    served.serve(kOneTask);
    // Queued for the task's own path, so the refusal answers the deletion and not the loading of
    // the list.
    served.peer.enqueue("/api/todos/5/", test::CannedResponse::json(500, R"({"detail":"Nope."})"));
    TaskDetail* detail = dock(served.state.todos.todos().front());

    QTest::mouseClick(buttonNamed(detail, QStringLiteral("Delete")), Qt::LeftButton);
    Dialog* dialog = deleteQuestion();
    QTest::mouseClick(buttonNamed(dialog, QStringLiteral("Delete")), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closes == 1; }, 2000));
    // Awaiting flush() sends the held deletion and sees it through, so the request can be counted
    // on the next line without polling.
    test::awaitTask(UndoQueue::of(served.state.todos).flush());
    EXPECT_EQ(served.requests("DELETE", "/api/todos/5/").size(), 1);

    // Stands for the next load: the service refused the deletion, so its list still has the task.
    served.serve(kOneTask);
    ASSERT_EQ(served.state.todos.todos().size(), 1) << "nothing lost";
    EXPECT_EQ(served.state.todos.todos().front().title, QStringLiteral("Call the bank"));
    delete detail;
}

TEST_F(TaskDetailTest, FollowsTheStoreAndClosesWhenItsTaskIsGone)
{
    served.serve(kOneTask);
    TaskDetail* detail = dock(served.state.todos.todos().front());

    // Ticked in the view: the store changes at once, and so does the view.
    QTest::mouseClick(buttonNamed(detail, QStringLiteral("Mark done")), Qt::LeftButton);
    // Runs updates the click may have queued before the chips and buttons are read.
    QApplication::processEvents();
    EXPECT_TRUE(marks(detail).contains(QStringLiteral("Done")));
    EXPECT_NE(buttonNamed(detail, QStringLiteral("Reopen")), nullptr);

    QByteArray renamed = kOneTask;
    renamed.replace("Call the bank", "Call the bank again");
    served.serve(renamed);
    // The label is looked up again rather than kept from before, since the view may replace its
    // labels when the store changes. No events are processed in between, so the new title must be
    // there when serve() returns.
    EXPECT_EQ(detail->findChild<TextLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Call the bank again"));
    EXPECT_EQ(closes, 0);

    // An empty list takes task 5 out of the store. The view must ask to be closed once, while the
    // rename above must not have closed it.
    served.serve("[]");
    EXPECT_EQ(closes, 1);
}

TEST_F(TaskDetailTest, EditAndShareCloseTheSheetFirstAndOpenWithTheCurrentCopy)
{
    served.serve(kOneTask);
    QByteArray renamed = kOneTask;
    renamed.replace("Call the bank", "Call the bank today");

    for (const QString& action : {QStringLiteral("Edit"), QStringLiteral("Share")}) {
        TaskDetail* detail = showTaskDetail(central, served.app(), served.state.todos.todos().front());
        BottomSheet* sheet = nullptr;
        // showTaskDetail returns the detail inside its sheet, so the sheet is found by climbing
        // the parents until one of them is a BottomSheet.
        for (QWidget* up = detail; up && !sheet; up = up->parentWidget())
            sheet = qobject_cast<BottomSheet*>(up);
        ASSERT_NE(sheet, nullptr);
        QSignalSpy opened(sheet, &Overlay::opened);
        // The sheet has to be fully open before its height is measured and its buttons are
        // clicked.
        ASSERT_TRUE(opened.wait(2000));
        // The panel takes 85% of the window's content height; 2 pixels are allowed for rounding.
        EXPECT_NEAR(sheet->panel()->height(), window->centralWidget()->height() * 0.85, 2);
        // Renames the task while the sheet is open. In the first round the sheet was opened with
        // the old title, so passing that copy on to the editor would fail the check at the end.
        served.serve(renamed);

        QSignalSpy dismissing(sheet, &Overlay::dismissing);
        QTest::mouseClick(buttonNamed(detail, action), Qt::LeftButton);
        // Counted right after the click with no waiting, so the sheet must begin to close within
        // the handling of the click. The end of closing comes later and is waited for.
        EXPECT_EQ(dismissing.size(), 1) << action.toStdString();
        QSignalSpy dismissed(sheet, &Overlay::dismissed);
        ASSERT_TRUE(dismissed.wait(2000));
    }
    ASSERT_EQ(served.edited.size(), 1);
    EXPECT_EQ(served.edited.front()->title, QStringLiteral("Call the bank today"));
    ASSERT_EQ(served.shared.size(), 1);
    EXPECT_EQ(served.shared.front().title, QStringLiteral("Call the bank today"));
    // A single task is shared, so its id is filled in and the group stays unset.
    EXPECT_EQ(served.shared.front().groupId, std::nullopt);
    EXPECT_EQ(served.shared.front().taskId, std::optional<std::int64_t>(5));
}

TEST_F(TaskDetailTest, DockedTheDetailFitsItsColumn)
{
    Todo todo = task(5, QStringLiteral("A title long enough to wrap over more than one line in a narrow column"));
    todo.dueDate = QDate(2025, 3, 7);
    todo.categoryName = QStringLiteral("A group with quite a long name");
    todo.notes = QStringLiteral("Notes");
    todo.attachments = {Attachment{7, QStringLiteral("a-file-with-a-very-long-name-that-must-be-cut.pdf"),
                                   QStringLiteral("1.2 MB"), QStringLiteral("application/pdf"), QString()}};
    TaskDetail* detail = dock(todo);
    auto* scroll = detail->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The first check asks whether the content can shrink to the 340 pixels that dock() gives the
    // view, the second whether it really did. Content with a larger minimum would be cut off or
    // need sideways scrolling.
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), 340);
    EXPECT_LE(scroll->widget()->width(), 340);
}

} // namespace
} // namespace orvel
