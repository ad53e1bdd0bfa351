// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/attachment_list.h"

#include "platform/disk_documents_folder.h"
#include "platform/documents_folder.h"
#include "platform/file_error.h"
#include "platform/file_picker.h"
#include "providers/todo_provider.h"
#include "services/error_text.h"
#include "theme/icon_label.h"
#include "theme/palette_context.h"
#include "theme/plain_text.h"
#include "theme/text_label.h"
#include "theme/tones.h"
#include "ui/button.h"
#include "ui/card.h"
#include "ui/dialog.h"
#include "ui/icon_button.h"
#include "ui/spinner.h"
#include "widgets/dialog_file_picker.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace orvel {

namespace {

// A thin bar filled to the share of an upload that has gone out.
class UploadBar : public QWidget {
public:
    // The colours are read afresh at each paint, so a repaint is all a palette change needs.
    explicit UploadBar(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedHeight(4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(&PaletteContext::instance(), &PaletteContext::changed, this, qOverload<>(&QWidget::update));
    }

    // The clamp keeps the filled part inside the track whatever the caller computes.
    void setShare(double share)
    {
        m_share = std::clamp(share, 0.0, 1.0);
        update();
    }

protected:
    // Draws the whole track first and the filled part over it, both with ends rounded by half the
    // height. A track 200 pixels wide with a share of 0.25 gets a filled part of 50.
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const AppPalette palette = PaletteContext::current();
        const QRectF track = QRectF(rect());
        const qreal radius = track.height() / 2;
        painter.setBrush(palette.border);
        painter.drawRoundedRect(track, radius, radius);
        QRectF done = track;
        done.setWidth(track.width() * m_share);
        painter.setBrush(palette.accent);
        if (done.width() > 0)
            painter.drawRoundedRect(done, radius, radius);
    }

private:
    double m_share = 0.0;
};

// The add button: while the list is busy, its paper clip turns into a small spinning ring and
// its label stays.
class AttachButton : public Button {
public:
    AttachButton()
        : Button(QStringLiteral("Attach a file"), ButtonKind::tonal, ButtonSize::compact)
        , m_clock(new RingClock(this))
    {
        setIconName(QStringLiteral("attach_file"));
    }

    // refreshState() calls this on each refresh, progress reports included, so an unchanged state
    // returns early and leaves the icon and the running ring alone.
    void setWorking(bool working)
    {
        if (working == m_working)
            return;
        m_working = working;
        // A name with no glyph keeps the icon's room for the ring.
        setIconName(working ? QStringLiteral("-") : QStringLiteral("attach_file"));
        m_clock->setRunning(working);
        update();
    }

protected:
    // Lets the base class draw the button, then paints the ring where the icon would be. The
    // padding and icon size have to agree with the base class's own layout, or the ring drifts
    // from its gap. With a width of 180 and a size hint of 160 the content is 128 wide, x is 26,
    // and the ring is a 14 pixel square starting at 28.
    void paintEvent(QPaintEvent* event) override
    {
        Button::paintEvent(event);
        if (!m_working)
            return;
        constexpr int padding = 16;
        constexpr int icon = 18;
        const int content = sizeHint().width() - 2 * padding;
        // A button narrower than its hint would give a smaller or negative offset; the padding is
        // the least it may be.
        const qreal x = std::max<qreal>(padding, (width() - content) / 2.0);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintProgressRing(painter, QRectF(x + 2, (height() - icon) / 2.0 + 2, icon - 4, icon - 4),
                          PaletteContext::current().accent, 2, m_clock->phase());
    }

private:
    RingClock* m_clock;
    bool m_working = false;
};

// The locale is fixed so that sizes read like the English texts around them on any desktop. The
// traditional format counts in steps of 1024 with short units: 1536 bytes give "1.5 KB".
QString dataSize(qint64 bytes)
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// What a failed action says: a file's own message, or what a failed service call says.
QString messageFor(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FileError& error) {
        return error.message();
    } catch (...) {
        // The original exception is handed on, so failureMessage() can sort it by type itself.
        return failureMessage(failure);
    }
}

// Builds one card without a parent; the layout it is added to takes it over. The callbacks are
// moved into connections whose context is the card, so they go when it goes. busy only sets the
// buttons' first state, as refreshState() finds and updates them later.
QWidget* attachmentRow(const Attachment& attachment, bool readOnly, bool busy, std::function<void()> onSave,
                       std::function<void()> onSaveAs, std::function<void()> onRemove)
{
    auto* box = new Card;
    box->setPadding(10);
    box->setRadius(12);
    box->setObjectName(QStringLiteral("attachment-%1").arg(attachment.id));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    box->column()->addLayout(row);

    const bool picture = attachment.contentType.startsWith(QLatin1String("image/"));
    row->addWidget(new IconLabel(picture ? QStringLiteral("image") : QStringLiteral("description"), 22));

    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(1);
    auto* name = new TextLabel(attachment.name, TextStyle::bodyStrong);
    name->setTextFormat(Qt::PlainText);
    name->setElide(Qt::ElideRight);
    name->setToolTip(plainToolTip(attachment.name));
    text->addWidget(name);
    // Without a size label there is no second line, rather than an empty one.
    if (!attachment.sizeLabel.isEmpty()) {
        auto* size = new TextLabel(attachment.sizeLabel, TextStyle::small, PaletteRole::faint);
        size->setTextFormat(Qt::PlainText);
        text->addWidget(size);
    }
    // The stretch gives the spare width to the text, so a long name is cut short and the buttons
    // keep their place at the right.
    row->addLayout(text, 1);

    auto* save = new IconButton(QStringLiteral("download"), QStringLiteral("Save a copy"), 34);
    save->setEnabled(!busy);
    QObject::connect(save, &IconButton::clicked, box, std::move(onSave));
    row->addWidget(save);
    auto* saveAs = new IconButton(QStringLiteral("save_as"), QStringLiteral("Save as…"), 34);
    saveAs->setEnabled(!busy);
    QObject::connect(saveAs, &IconButton::clicked, box, std::move(onSaveAs));
    row->addWidget(saveAs);
    if (!readOnly) {
        auto* remove = new IconButton(QStringLiteral("close"), QStringLiteral("Remove"), 34);
        // refreshState() tells this button from the two saving ones by this name; with another
        // name it would stay enabled offline and lose its tooltip handling.
        remove->setObjectName(QStringLiteral("removeAttachment"));
        remove->setEnabled(!busy);
        QObject::connect(remove, &IconButton::clicked, box, std::move(onRemove));
        row->addWidget(remove);
    }
    return box;
}

} // namespace

// Empty adapters make picker(), documents(), openFolder() and _saveAs() use the desktop's own
// ways.
AttachmentList::AttachmentList(AppContext app, Todo todo, QWidget* parent)
    : AttachmentList(std::move(app), std::move(todo), AttachmentAdapters{}, parent)
{
}

AttachmentList::AttachmentList(AppContext app, Todo todo, AttachmentAdapters adapters, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_todo(std::move(todo))
    , m_adapters(std::move(adapters))
    , m_rows(new QVBoxLayout)
    , m_empty(new TextLabel({}, TextStyle::body, PaletteRole::muted))
    , m_add(new AttachButton)
    , m_progressRow(new QWidget)
    , m_progressBar(new UploadBar)
    , m_progressText(new TextLabel({}, TextStyle::small, PaletteRole::muted))
    , m_infoRow(new QWidget)
    , m_infoText(new TextLabel({}, TextStyle::small, PaletteRole::muted))
    , m_openFolder(new LinkButton(QStringLiteral("Open folder")))
    , m_errorText(new TextLabel({}, TextStyle::small, QColor::fromRgba(tone::rose)))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(8);
    column->addLayout(m_rows);
    column->addWidget(m_empty);

    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(0, 0, 0, 0);
    addRow->addWidget(m_add);
    addRow->addStretch(1);
    column->addLayout(addRow);

    auto* progress = new QVBoxLayout(m_progressRow);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(4);
    progress->addWidget(m_progressBar);
    progress->addWidget(m_progressText);
    column->addWidget(m_progressRow);

    // Names, paths and the service's messages are shown as written, never read as markup.
    for (TextLabel* label : {m_empty, m_progressText, m_infoText, m_errorText})
        label->setTextFormat(Qt::PlainText);
    m_infoText->setWordWrap(true);
    m_infoText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* info = new QVBoxLayout(m_infoRow);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(2);
    info->addWidget(m_infoText);
    info->addWidget(m_openFolder, 0, Qt::AlignLeft);
    column->addWidget(m_infoRow);

    m_errorText->setWordWrap(true);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_errorText);

    connect(m_add, &Button::clicked, this, [this] { _add(); });
    connect(m_openFolder, &LinkButton::clicked, this, &AttachmentList::openFolder);
    // Without a provider the list shows the task it was given, and the adding, saving and removing
    // actions return at once.
    if (m_app.todos)
        connect(m_app.todos, &TodoProvider::changed, this, &AttachmentList::rebuild);
    rebuild();
}

AttachmentList::~AttachmentList() = default;

void AttachmentList::setTodo(const Todo& todo)
{
    m_todo = todo;
    rebuild();
}

// Prefers the provider's copy of the task, which may have changed since m_todo was set, and falls
// back to m_todo when the provider does not hold that id.
Todo AttachmentList::currentTodo() const
{
    if (m_app.todos) {
        for (const Todo& held : m_app.todos->todos()) {
            if (held.id == m_todo.id)
                return held;
        }
    }
    return m_todo;
}

bool AttachmentList::readOnly() const
{
    return !currentTodo().canEdit();
}

// Runs on each change of the provider, so the rows are made anew only if the attachments or the
// right to edit differ from what is shown. m_rowsBuilt forces the first pass, when there is
// nothing yet to compare with. The rest is refreshed either way, since the offline state may have
// changed.
void AttachmentList::rebuild()
{
    const Todo todo = currentTodo();
    const bool readOnly = !todo.canEdit();
    if (!m_rowsBuilt || todo.attachments != m_shown || readOnly != m_shownReadOnly)
        rebuildRows(todo);
    refreshState();
}

void AttachmentList::rebuildRows(const Todo& todo)
{
    // Later, not now: this may run inside a click on one of the rows.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        // Hiding and unparenting takes the old row off the screen at once and out of reach of
        // findChildren() in refreshState(), though it is deleted only when control returns to the
        // event loop.
        if (QWidget* row = item->widget()) {
            row->hide();
            row->setParent(nullptr);
            row->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it does not delete the widget it held.
        delete item;
    }
    m_shown = todo.attachments;
    m_shownReadOnly = !todo.canEdit();
    m_rowsBuilt = true;
    for (const Attachment& attachment : m_shown) {
        // Each callback holds its own copy of the attachment, because m_shown is replaced on the
        // next rebuild and the loop's reference ends here.
        m_rows->addWidget(attachmentRow(
            attachment, m_shownReadOnly, m_busy, [this, attachment] { _save(attachment); },
            [this, attachment] { _saveAs(attachment); }, [this, attachment] { askRemove(attachment); }));
    }
}

// Derives what the widgets show from the fields alone. The actions set m_error, m_info, m_progress
// or m_savedFolder first and then come here, mostly through setBusy(), so a field changed
// afterwards would not show until the next refresh.
void AttachmentList::refreshState()
{
    const bool none = m_shown.isEmpty();
    m_empty->setText(m_shownReadOnly ? QStringLiteral("No files.") : QStringLiteral("Nothing attached yet."));
    m_empty->setVisible(none);

    m_add->setVisible(!m_shownReadOnly);
    m_add->setText(none ? QStringLiteral("Attach a file") : QStringLiteral("Attach another"));
    // The cast holds because the constructor makes m_add an AttachButton; the same goes for
    // m_progressBar and UploadBar below.
    static_cast<AttachButton*>(m_add)->setWorking(m_busy);
    // Offline an upload could not be sent: the button stays in place, greyed, saying why.
    const bool offline = m_app.todos && m_app.todos->offline();
    m_add->setEnabled(!m_busy && !offline);
    m_add->setToolTip(offline ? offlineChangesText : QString());
    // Saving a copy needs only the file's address; removing one is a change.
    for (IconButton* button : findChildren<IconButton*>()) {
        const bool removes = button->objectName() == QLatin1String("removeAttachment");
        // When idle but offline, the two saving buttons stay enabled and only Remove is greyed;
        // while busy all three are.
        button->setEnabled(!m_busy && !(removes && offline));
        if (removes)
            button->setToolTip(offline ? offlineChangesText : QStringLiteral("Remove"));
    }

    // Downloads, removals and small uploads never set m_progress, so for them only the ring in the
    // add button shows the work.
    m_progressRow->setVisible(m_busy && m_progress.has_value());
    if (m_progress) {
        const auto [sent, total] = *m_progress;
        // A total of 0 gives an empty bar instead of a division by zero. The text below caps the
        // sent bytes at the total, so it cannot claim more than the whole.
        static_cast<UploadBar*>(m_progressBar)->setShare(total > 0 ? double(sent) / double(total) : 0.0);
        m_progressText->setText(
            QStringLiteral("Uploading… %1 of %2").arg(dataSize(std::min(sent, total)), dataSize(total)));
    }

    m_infoRow->setVisible(m_info.has_value());
    m_infoText->setText(m_info.value_or(QString()));
    // After an upload there is a message but no folder, so the link appears only after a saved
    // copy.
    m_openFolder->setVisible(m_info.has_value() && m_savedFolder.has_value());
    m_errorText->setVisible(m_error.has_value());
    m_errorText->setText(m_error.value_or(QString()));
}

// Ending the work drops the progress before the refresh. Starting it leaves m_progress as it is,
// which lets _add() set it first and have the row appear at once.
void AttachmentList::setBusy(bool busy)
{
    m_busy = busy;
    if (!busy)
        m_progress.reset();
    refreshState();
}

// Reports that come after the work has ended, or for an upload too small to have a progress row,
// are ignored.
void AttachmentList::setProgress(qint64 sent, qint64 total)
{
    if (!m_busy || !m_progress)
        return;
    // The total can grow but not shrink. Starting from 5,000,000, a report with total 0 keeps
    // 5,000,000, while one with 5,000,400 raises it.
    m_progress = std::pair{sent, std::max(total, m_progress->second)};
    refreshState();
}

// The desktop picker is a function-local static: made on the first call, even if an adapter is
// used, and shared by all the lists.
FilePicker& AttachmentList::picker() const
{
    static DialogFilePicker desktop;
    return m_adapters.picker ? *m_adapters.picker : desktop;
}

// The actions keep a pointer to the returned folder across a co_await. The static one lasts until
// the program ends.
DocumentsFolder& AttachmentList::documents() const
{
    static DiskDocumentsFolder desktop;
    return m_adapters.documents ? *m_adapters.documents : desktop;
}

void AttachmentList::openFolder()
{
    // There is a folder only after a copy was written, and the next upload or download clears it.
    if (!m_savedFolder)
        return;
    if (m_adapters.openFolder)
        m_adapters.openFolder(*m_savedFolder);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(*m_savedFolder));
}

// Picks a file, then uploads it, with two waits during which the view may go away. m_busy is set
// only after the first, so it is checked again once the picker has closed. From there on members
// are reached through self.
QCoro::Task<> AttachmentList::_add()
{
    if (m_busy || readOnly() || !m_app.todos)
        co_return;
    QPointer<AttachmentList> self(this);
    std::optional<PickedFile> file;
    try {
        file = co_await picker().pickFile(this);
    } catch (...) {
        if (self) {
            self->m_error = messageFor(std::current_exception());
            self->m_info.reset();
            self->refreshState();
        }
        co_return;
    }
    // The dialog may have outlived the view, or another action may have begun meanwhile.
    if (!file || !self || self->m_busy)
        co_return;

    self->m_error.reset();
    self->m_info.reset();
    self->m_savedFolder.reset();
    // Taken before the bytes are moved into the upload, which leaves them unusable here.
    const qint64 size = file->bytes.size();
    // Only a file larger than the limit gets a progress row; one of exactly that size does not.
    // This comes before setBusy(), whose refresh shows the row.
    if (size > kUploadProgressFrom)
        self->m_progress = std::pair{qint64(0), size};
    self->setBusy(true);

    TodoProvider* todos = self->m_app.todos;
    const std::int64_t todoId = self->currentTodo().id;
    const QString name = file->name;
    // A named callback, not a temporary inside the co_await: g++ 12 destroys such temporaries
    // twice, and this one holds a QPointer.
    ApiClient::UploadProgress progress = [self](qint64 sent, qint64 total) {
        if (self)
            self->setProgress(sent, total);
    };
    std::exception_ptr failure;
    try {
        co_await todos->attach(todoId, name, std::move(file->bytes), std::move(progress));
    } catch (...) {
        failure = std::current_exception();
    }
    // The upload has ended by now in either case; with the view gone there is just nothing to
    // report it on.
    if (!self)
        co_return;
    if (failure)
        self->m_error = messageFor(failure);
    else
        self->m_info = name + QStringLiteral(" attached.");
    self->setBusy(false);
}

// The attachment is taken by value because a coroutine keeps its parameters across waits, while a
// reference could outlive the row it came from.
QCoro::Task<> AttachmentList::_save(Attachment attachment)
{
    if (m_busy || !m_app.todos)
        co_return;
    DocumentsFolder* folder = &documents();
    const QString name = attachment.name;
    // Named, not a temporary inside the co_await: g++ 12 destroys such temporaries twice.
    std::function<QString(const QByteArray&)> write = [folder, name](const QByteArray& bytes) {
        return folder->saveCopy(name, bytes);
    };
    co_await download(std::move(attachment), std::move(write));
}

// Asks for a path before the download starts, so a cancelled dialog costs no transfer. The list is
// not busy while the dialog is open, so another action may begin in that time and then wins.
QCoro::Task<> AttachmentList::_saveAs(Attachment attachment)
{
    if (m_busy || !m_app.todos)
        co_return;
    QPointer<AttachmentList> self(this);
    DocumentsFolder* folder = &documents();
    // The suggested path joins the documents folder and the cleaned name, such as "/docs" and
    // "a.pdf" to "/docs/a.pdf". If the folder has no path, the name alone is suggested.
    const QString start = folder->path().isEmpty() ? safeFileName(attachment.name)
                                                   : QDir(folder->path()).filePath(safeFileName(attachment.name));
    std::optional<QString> chosen;
    try {
        if (m_adapters.chooseSavePath)
            chosen = co_await m_adapters.chooseSavePath(this, start);
        else
            chosen = co_await chooseSavePath(this, start);
    } catch (...) {
        if (self) {
            self->m_error = messageFor(std::current_exception());
            self->m_info.reset();
            self->refreshState();
        }
        co_return;
    }
    // An empty path counts as cancelled, like no path at all, and leaves earlier messages
    // standing.
    if (!chosen || chosen->isEmpty() || !self || self->m_busy)
        co_return;
    const QString path = *chosen;
    // Returns the chosen path, since download() needs it for its message and for the folder link.
    std::function<QString(const QByteArray&)> write = [folder, path](const QByteArray& bytes) {
        folder->saveAs(path, bytes);
        return path;
    };
    co_await self->download(std::move(attachment), std::move(write));
}

// The shared part of _save() and _saveAs(), which differ only in write. It does not check m_busy
// or the provider itself, so callers must have done so. write gets the bytes, returns the path
// they went to, and reports trouble by throwing.
QCoro::Task<> AttachmentList::download(Attachment attachment, std::function<QString(const QByteArray&)> write)
{
    QPointer<AttachmentList> self(this);
    m_error.reset();
    m_info.reset();
    m_savedFolder.reset();
    setBusy(true);

    TodoProvider* todos = m_app.todos;
    std::exception_ptr failure;
    QByteArray bytes;
    try {
        bytes = co_await todos->downloadAttachment(attachment);
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing is written for a view that has gone: there is nobody left to tell where it went.
    if (!self)
        co_return;
    // write runs only on bytes that arrived, and a failure in it takes the same way to the user as
    // a failed download.
    if (!failure) {
        try {
            const QString path = write(bytes);
            self->m_info = QStringLiteral("Saved to ") + path;
            // The folder is the path without the file name: "/docs/a.pdf" gives "/docs". Both
            // fields are set only after write has returned, so a failed write offers no folder to
            // open.
            self->m_savedFolder = QFileInfo(path).absolutePath();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure)
        self->m_error = messageFor(failure);
    self->setBusy(false);
}

// Only puts the question; the removal follows when the dialog reports yes. The handler copies the
// attachment, as the reference may be gone by the time the user answers.
void AttachmentList::askRemove(const Attachment& attachment)
{
    if (m_busy || readOnly())
        return;
    // The file goes at the service for good, for everyone who shares the task: ask first, with
    // keeping it as the answer Enter gives.
    auto* question = new Dialog(this, QStringLiteral("Remove ") + attachment.name + QLatin1Char('?'));
    question->setObjectName(QStringLiteral("removeAttachmentQuestion"));
    question->addAction(QStringLiteral("Keep it"), DialogRole::reject, true);
    question->addAction(QStringLiteral("Remove"), DialogRole::destructive);
    QPointer<AttachmentList> self(this);
    connect(question, &Dialog::finished, this, [self, attachment](bool yes) {
        if (yes && self)
            self->_remove(attachment);
    });
    question->open();
}

// Checks everything again, because the task may have become read-only or another action may have
// begun while the question was open.
QCoro::Task<> AttachmentList::_remove(Attachment attachment)
{
    if (m_busy || readOnly() || !m_app.todos)
        co_return;
    QPointer<AttachmentList> self(this);
    setBusy(true);

    TodoProvider* todos = m_app.todos;
    std::exception_ptr failure;
    try {
        co_await todos->removeAttachment(attachment.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        self->m_error = messageFor(failure);
    // This refreshes the state but leaves the rows alone; they change only in rebuild(), which
    // runs on the provider's changed signal and from setTodo().
    self->setBusy(false);
}

} // namespace orvel
