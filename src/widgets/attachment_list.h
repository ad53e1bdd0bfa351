// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/attachment.h"
#include "models/todo.h"
#include "widgets/app_context.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace orvel {

class Button;
class DocumentsFolder;
class FilePicker;
class LinkButton;
class TextLabel;

// Asks where to save a file, starting at the suggested path; nothing when the user cancels.
using SavePathChooser = std::function<QCoro::Task<std::optional<QString>>(QWidget* near, QString suggested)>;

// Where the attachment list picks files from and saves copies to. A null member means the
// desktop's own: the open dialog, the documents folder, the file manager, the save dialog.
struct AttachmentAdapters {
    FilePicker* picker = nullptr;
    DocumentsFolder* documents = nullptr;
    std::function<void(const QString& folder)> openFolder;
    SavePathChooser chooseSavePath;
};

// Files above this size show how much of them has gone out while they upload.
inline constexpr qint64 kUploadProgressFrom = 1024 * 1024;

// The files of one task, with adding, saving a copy (never over another file, or where the
// user chooses) and removing (asked first). It always lists the task store's freshest copy of
// its task; a task the user may not change lists its files read-only.
class AttachmentList : public QWidget {
    Q_OBJECT

public:
    AttachmentList(AppContext app, Todo todo, QWidget* parent = nullptr);
    AttachmentList(AppContext app, Todo todo, AttachmentAdapters adapters, QWidget* parent = nullptr);
    ~AttachmentList() override;

    // The task to fall back on when the store does not hold it.
    void setTodo(const Todo& todo);
    // The store's copy of the task, else the one given.
    [[nodiscard]] Todo currentTodo() const;
    [[nodiscard]] bool readOnly() const;
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] const std::optional<QString>& error() const { return m_error; }
    [[nodiscard]] const std::optional<QString>& info() const { return m_info; }

private:
    // The actions behind the buttons; each does nothing while another runs.
    QCoro::Task<> _add();
    QCoro::Task<> _save(Attachment attachment);
    QCoro::Task<> _saveAs(Attachment attachment);
    void askRemove(const Attachment& attachment);
    QCoro::Task<> _remove(Attachment attachment);
    // Fetches the attachment and hands its bytes to write, which returns the path written.
    QCoro::Task<> download(Attachment attachment, std::function<QString(const QByteArray&)> write);

    void rebuild();
    void rebuildRows(const Todo& todo);
    void refreshState();
    void setBusy(bool busy);
    void setProgress(qint64 sent, qint64 total);
    [[nodiscard]] FilePicker& picker() const;
    [[nodiscard]] DocumentsFolder& documents() const;
    void openFolder();

    AppContext m_app;
    Todo m_todo;
    AttachmentAdapters m_adapters;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_info;
    // The folder of the last saved copy, while its "Saved to" line stands.
    std::optional<QString> m_savedFolder;
    std::optional<std::pair<qint64, qint64>> m_progress;
    QList<Attachment> m_shown;
    bool m_shownReadOnly = false;
    bool m_rowsBuilt = false;

    QVBoxLayout* m_rows;
    TextLabel* m_empty;
    Button* m_add;
    QWidget* m_progressRow;
    QWidget* m_progressBar;
    TextLabel* m_progressText;
    QWidget* m_infoRow;
    TextLabel* m_infoText;
    LinkButton* m_openFolder;
    TextLabel* m_errorText;
};

} // namespace orvel
