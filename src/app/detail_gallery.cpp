// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/screen_galleries.h"

#include "app/fixture_session.h"
#include "app/gallery.h"
#include "platform/memory_documents_folder.h"
#include "platform/memory_file_picker.h"
#include "providers/todo_provider.h"
#include "theme/text_label.h"
#include "ui/button.h"
#include "ui/icon_button.h"
#include "ui/top_bar.h"
#include "widgets/attachment_list.h"
#include "widgets/task_detail.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <functional>

namespace orvel {

namespace {

// A fixed moment, so that the pages read the same on every run.
const QDateTime kNow(QDate(2026, 3, 4), QTime(10, 30));

// Builds the task list that the detail pages load, with due dates counted from kNow so that
// "today" and "late" hold on every run. Each task covers one case: 201 has notes, reminders and
// two attachments, 202 is shared with read access, 203 is completed, and 204 fell due earlier the
// same day.
QByteArray detailTasks()
{
    const auto day = [](int offset) { return kNow.date().addDays(offset).toString(Qt::ISODate); };
    QString json = QStringLiteral(R"([
{"id":201,"title":"Send the quarterly report to the board","priority":3,"priority_label":"High",
 "due_date":"%2","due_time":"09:00:00","estimated_minutes":90,"auto_complete":true,
 "category":1,"category_name":"Work","category_color":"#0ea5e9","access":"owner",
 "notes":"Numbers from finance first.\nThen the summary slide, and the appendix with last year's figures.",
 "reminders":[{"id":1,"remind_at":"%1T16:00:00"},{"id":2,"remind_at":"%2T08:00:00"},{"id":3,"remind_at":"%2T08:45:00"}],
 "attachments":[
  {"id":501,"name":"Q1 report draft.pdf","size_bytes":1258291,"size_label":"1.2 MB","content_type":"application/pdf",
   "url":"http://127.0.0.1:9/api/attachments/501/download/"},
  {"id":502,"name":"revenue-chart.png","size_bytes":245760,"size_label":"240.0 KB","content_type":"image/png",
   "url":"http://127.0.0.1:9/api/attachments/502/download/"}]},
{"id":202,"title":"Read chapters 4 to 6","priority":1,"priority_label":"Low","due_date":"%3",
 "category":5,"category_name":"Book club","category_color":"#f43f5e","access":"read","is_shared":true,
 "owner_name":"Riley Chen","reminders":[],
 "attachments":[{"id":503,"name":"reading-list.pdf","size_bytes":40960,"size_label":"40.0 KB",
  "content_type":"application/pdf","url":"http://127.0.0.1:9/api/attachments/503/download/"}]},
{"id":203,"title":"Renew the car insurance","priority":2,"priority_label":"Medium","completed":true,
 "auto_complete":true,"due_date":"%4","due_time":"10:00:00","category":2,"category_name":"Home",
 "category_color":"#10b981","access":"owner","reminders":[],"attachments":[]},
{"id":204,"title":"Call the plumber","priority":2,"priority_label":"Medium","due_date":"%5",
 "due_time":"08:15:00","estimated_minutes":15,"access":"owner","reminders":[],"attachments":[]}
])");
    // The five strings are put in together, by number. With kNow on 4 March 2026, %1 and %5 become
    // 2026-03-04, %2 becomes 2026-03-05, %3 becomes 2026-03-06 and %4 becomes 2026-03-03. A new
    // placeholder in the text needs its argument here at the same position.
    json = json.arg(day(0), day(1), day(2), day(-1), day(0));
    return json.toUtf8();
}

// What a page reads: a signed-in session over canned answers, and fakes for the desktop's
// file dialog and documents folder. Lives as long as its page.
class DetailFixture : public QObject {
public:
    explicit DetailFixture(QObject* owner)
        : QObject(owner)
        , session(this, kNow)
    {
        // The session's constructor has already registered the demo tasks. This rule is added
        // later and the network searches the newest rule first, so it wins. It has to come before
        // signIn, which loads the lists and waits for them.
        session.serveTasks(detailTasks());
        session.signIn();
    }

    [[nodiscard]] Todo task(std::int64_t id) const
    {
        for (const Todo& todo : session.todos.todos()) {
            if (todo.id == id)
                return todo;
        }
        return {};
    }

    [[nodiscard]] AttachmentAdapters files()
    {
        // The adapters hold the addresses of this fixture's own fakes, so a file queued in picker
        // after this call, as the error page does, is still the one that gets picked.
        return AttachmentAdapters{&picker, &documents, [](const QString&) {}, {}};
    }

    FixtureSession session;
    MemoryFilePicker picker;
    MemoryDocumentsFolder documents;
};

// The task list's place behind a sheet or beside the docked column.
QWidget* backdrop()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TopBar(QStringLiteral("My Todos"));
    bar->setSubtitle(QStringLiteral("4 open · 1 done"));
    column->addWidget(bar);
    column->addStretch(1);
    return page;
}

// Runs the event loop until done says so, for at most two seconds.
void settle(const std::function<bool()>& done)
{
    // The condition is tested before any event is processed, so a state already reached returns at
    // once. Running out of time is not reported: the page is then shown in whatever state it has
    // got to.
    QDeadlineTimer deadline(2000);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Puts the detail over the backdrop as a sheet. The fixture is built at once and has its tasks
// loaded when its constructor returns, while the sheet itself waits until the page has been shown.
QWidget* sheetPage(GalleryStage& stage, std::int64_t id)
{
    QWidget* page = backdrop();
    auto* fixture = new DetailFixture(page);
    stage.afterShown([page, fixture, id] {
        TaskDetail* detail = showTaskDetail(page, fixture->session.app(), fixture->task(id));
        detail->setClock([] { return kNow; });
    });
    return page;
}

// The wide layout's right column, with what then happens in it.
QWidget* dockedPage(GalleryStage& stage, std::int64_t id, std::function<void(TaskDetail*, DetailFixture*)> then = {})
{
    // The fixture is a child of the page and the detail is built straight away, unlike the sheet.
    // Only the optional follow-up waits for the page to be shown, because it clicks buttons and
    // runs the event loop.
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(backdrop(), 1);
    auto* fixture = new DetailFixture(page);
    auto* detail = new TaskDetail(fixture->session.app(), fixture->task(id), {}, true, fixture->files());
    // The same moment that the dates were counted from. Against 10:30, task 204 with its due time
    // of 08:15 is two and a quarter hours late, whatever the real clock says.
    detail->setClock([] { return kNow; });
    // The detail keeps 340 pixels and the backdrop, added with stretch 1, takes the rest of the
    // width.
    detail->setFixedWidth(340);
    row->addWidget(detail);
    if (then)
        stage.afterShown([detail, fixture, then] { then(detail, fixture); });
    return page;
}

// Finds the button by its exact tool tip, so a change to that text must be made here too. Returns
// null when there is no match; the callers then skip the click and their wait runs to its time
// limit.
IconButton* firstSaveButton(TaskDetail* detail)
{
    for (IconButton* button : detail->attachments()->findChildren<IconButton*>()) {
        if (button->toolTip() == QLatin1String("Save a copy"))
            return button;
    }
    return nullptr;
}

} // namespace

void addDetailPages(Gallery& gallery)
{
    gallery.addPage(QStringLiteral("detail-sheet"), [](GalleryStage& stage) { return sheetPage(stage, 201); });
    gallery.addPage(QStringLiteral("detail-sheet-view-only"), [](GalleryStage& stage) { return sheetPage(stage, 202); });
    gallery.addPage(QStringLiteral("detail-docked"), [](GalleryStage& stage) { return dockedPage(stage, 201); });
    gallery.addPage(QStringLiteral("detail-docked-done"), [](GalleryStage& stage) { return dockedPage(stage, 203); });
    // Due today at 08:15 and not completed, with the page's clock at 10:30.
    gallery.addPage(QStringLiteral("detail-docked-late"), [](GalleryStage& stage) { return dockedPage(stage, 204); });
    gallery.addPage(QStringLiteral("detail-delete-question"), [](GalleryStage& stage) {
        return dockedPage(stage, 204, [](TaskDetail* detail, DetailFixture*) {
            // The list of buttons is taken once, before the first click, so a "Delete" button that
            // the question itself brings up is not pressed by this loop.
            for (Button* button : detail->findChildren<Button*>()) {
                if (button->text() == QLatin1String("Delete"))
                    button->click();
            }
        });
    });
    gallery.addPage(QStringLiteral("detail-files-busy"), [](GalleryStage& stage) {
        return dockedPage(stage, 201, [](TaskDetail* detail, DetailFixture* fixture) {
            // The hold must be in place before the click, because the network compares a request
            // with its holds only when the request is made. The path
            // /api/attachments/501/download/ loses its /api and then matches this prefix. Nothing
            // here releases the reply, so the list stays busy.
            fixture->session.http.hold("GET", QStringLiteral("/attachments/"));
            if (IconButton* save = firstSaveButton(detail))
                save->click();
            settle([detail] { return detail->attachments()->busy(); });
        });
    });
    gallery.addPage(QStringLiteral("detail-files-info"), [](GalleryStage& stage) {
        return dockedPage(stage, 201, [](TaskDetail* detail, DetailFixture* fixture) {
            // Without this rule the download would get the network's default 404. The body is only
            // a few bytes, enough for the save to have something to write.
            fixture->session.http.answer("GET", QStringLiteral("/attachments/"), QByteArrayLiteral("%PDF-1.7"));
            if (IconButton* save = firstSaveButton(detail))
                save->click();
            settle([detail] { return detail->attachments()->info().has_value(); });
        });
    });
    gallery.addPage(QStringLiteral("detail-files-remove-question"), [](GalleryStage& stage) {
        return dockedPage(stage, 201, [](TaskDetail* detail, DetailFixture*) {
            // Task 201 has two attachments and so more than one possible match; stopping after the
            // first keeps the page to a single question.
            for (IconButton* button : detail->attachments()->findChildren<IconButton*>()) {
                if (button->objectName() == QLatin1String("removeAttachment")) {
                    button->click();
                    break;
                }
            }
        });
    });
    gallery.addPage(QStringLiteral("detail-files-error"), [](GalleryStage& stage) {
        return dockedPage(stage, 201, [](TaskDetail* detail, DetailFixture* fixture) {
            // The file is queued before the click, so that the picker has an answer ready when the
            // button asks for one.
            fixture->picker.enqueue(PickedFile{QStringLiteral("site-survey.mov"), QByteArray(64, 'x')});
            // This rule is newer than the session's general POST rule, which would answer with an
            // empty object, so the upload is refused with 413 and the message in the body.
            fixture->session.http.answer("POST", QStringLiteral("/todos/201/attachments/"),
                                         QByteArrayLiteral(R"({"detail":"The file is larger than 25.0 MB."})"), 413);
            for (Button* button : detail->attachments()->findChildren<Button*>())
                button->click();
            // The refusal arrives through the event loop, not within the click, so the page waits
            // until the list holds an error.
            settle([detail] { return detail->attachments()->error().has_value(); });
        });
    });
}

} // namespace orvel
