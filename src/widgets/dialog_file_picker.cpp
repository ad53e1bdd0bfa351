// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/dialog_file_picker.h"

#include "platform/file_error.h"

#include <QCoro/QCoroSignal>

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace orvel {

namespace {

// Says once that the dialog has ended, also when it went down with its window, so that the
// awaiting pick always resumes.
class DialogEnd : public QObject {
    Q_OBJECT
public:
    // Both ways a dialog can go are routed into end: the user's answer, and the dialog's
    // destruction without one.
    explicit DialogEnd(QFileDialog* dialog)
    {
        connect(dialog, &QFileDialog::finished, this, [this](int result) { end(result == QDialog::Accepted); });
        // Deleting the parent window deletes the dialog without a finished signal, which counts as
        // a cancel here.
        connect(dialog, &QObject::destroyed, this, [this] { end(false); });
    }

Q_SIGNALS:
    void ended(bool accepted);

private:
    void end(bool accepted)
    {
        // A finished dialog may still be destroyed while this object lives, so the first of the
        // two signals wins.
        if (m_done)
            return;
        m_done = true;
        Q_EMIT ended(accepted);
    }

    bool m_done = false;
};

} // namespace

QCoro::Task<std::optional<PickedFile>> DialogFilePicker::pickFile(QObject* near)
{
    auto* anchor = qobject_cast<QWidget*>(near);
    // The window owns the dialog and may delete it during the wait below, hence the guarded
    // pointer. Without a widget to anchor to, the dialog has no parent.
    QPointer<QFileDialog> dialog = new QFileDialog(anchor ? anchor->window() : nullptr, QStringLiteral("Attach a file"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::HomeLocation));

    // Connected before the dialog opens, so that no ending is missed. It lives in the coroutine's
    // frame until the pick returns.
    DialogEnd end(dialog);
    dialog->open();
    const bool accepted = co_await qCoro(&end, &DialogEnd::ended);
    // Qt clears guarded pointers before it emits destroyed, so a dialog that went down with its
    // window is already null here.
    if (!dialog)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    // The coroutine may have been resumed from the dialog's own signal, so the deletion waits for
    // the event loop.
    dialog->deleteLater();
    if (!accepted || chosen.isEmpty())
        co_return std::nullopt;

    const QString path = chosen.front();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    // On a read error readAll returns what it got so far, which looks like a short file; only
    // error() tells the two apart.
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    co_return PickedFile{QFileInfo(path).fileName(), std::move(bytes)};
}

QCoro::Task<std::optional<QString>> chooseSavePath(QWidget* near, QString suggested)
{
    QPointer<QFileDialog> dialog = new QFileDialog(near ? near->window() : nullptr, QStringLiteral("Save as"));
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowModality(Qt::WindowModal);
    // The suggestion is split in two: "/home/a/report.pdf" opens the folder "/home/a" with
    // "report.pdf" filled in as the name.
    const QFileInfo start(suggested);
    dialog->setDirectory(start.absolutePath());
    dialog->selectFile(start.fileName());

    DialogEnd end(dialog);
    dialog->open();
    const bool accepted = co_await qCoro(&end, &DialogEnd::ended);
    if (!dialog)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    dialog->deleteLater();
    if (!accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.front();
}

} // namespace orvel

#include "dialog_file_picker.moc"
