// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/dialog_file_picker.h"

#include "support/await_task.h"
#include "window_fixture.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

namespace orvel {
namespace {

class DialogFilePickerTest : public test::WindowTest {
protected:
    // The open dialog over the window, once it shows.
    QFileDialog* shownDialog()
    {
        QFileDialog* dialog = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            dialog = window->findChild<QFileDialog*>();
            return dialog && dialog->isVisible();
        }, 5000);
        return shown ? dialog : nullptr;
    }

    DialogFilePicker picker;
    QTemporaryDir dir;
};

TEST_F(DialogFilePickerTest, ReadsTheChosenFileAndACancelOrAVanishedDialogGivesNothing)
{
    const QString path = dir.filePath(QStringLiteral("März notes.txt"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("hello\0world", 11);
    }

    QCoro::Task<std::optional<PickedFile>> chosen = picker.pickFile(central);
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(dialog->isModal());
    dialog->selectFile(path);
    // QFileDialog hides accept(); the dialog's own button calls the same.
    static_cast<QDialog*>(dialog)->accept();
    const std::optional<PickedFile> file = test::awaitTask(chosen);
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->name, QStringLiteral("März notes.txt"));
    EXPECT_EQ(file->bytes, QByteArray("hello\0world", 11));

    QCoro::Task<std::optional<PickedFile>> cancelled = picker.pickFile(central);
    ASSERT_NE(shownDialog(), nullptr);
    shownDialog()->reject();
    EXPECT_EQ(test::awaitTask(cancelled), std::nullopt);

    // The window closing under the dialog takes it along; the pick still ends.
    QCoro::Task<std::optional<PickedFile>> orphaned = picker.pickFile(central);
    ASSERT_NE(shownDialog(), nullptr);
    delete shownDialog();
    EXPECT_EQ(test::awaitTask(orphaned), std::nullopt);
}

} // namespace
} // namespace orvel
