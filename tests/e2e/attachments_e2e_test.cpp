// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Files of a task against a real orvel-server: upload with progress, copies saved into a
// documents folder, removal, and a refused upload.
#include "platform/disk_documents_folder.h"
#include "services/api_exception.h"
#include "services/todo_service.h"
#include "support/app_state.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/server_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

const QDateTime kNow(QDate(2025, 3, 4), QTime(12, 0));

// A file that cannot be opened gives a marker instead of empty bytes, so a missing copy shows up
// as such in the failed comparison.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

class AttachmentsE2e : public ::testing::Test {
protected:
    // The arguments have to come in through the constructor: the server is a member and already
    // exists when SetUp runs.
    explicit AttachmentsE2e(QStringList serverArgs = {})
        : server(std::move(serverArgs))
    {
    }

    void SetUp() override
    {
        // A server that is not available skips the test, while one that is available but did not
        // start fails it.
        if (!server.available()) {
            GTEST_SKIP() << server.error().toStdString();
        }
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        awaitTask(kim.auth.registerUser(QStringLiteral("kim@example.com"), QStringLiteral("kim"), QStringLiteral("Kim"),
                                        QStringLiteral("correct horse battery")));
        // The task is created through the service, past the store, so the store knows it only
        // after the `load()` below.
        NewTodo todo;
        todo.title = QStringLiteral("Send the report");
        taskId = awaitTask(TodoService(kim.api).createTodo(todo)).id;
        awaitTask(kim.todos.load());
    }

    // Looks the task up anew on each call and returns a copy, so call it again after a change. A
    // missing task throws, which ends the test instead of letting it go on with an empty one.
    [[nodiscard]] Todo held() const
    {
        for (const Todo& todo : kim.todos.todos()) {
            if (todo.id == taskId)
                return todo;
        }
        throw std::out_of_range("the task is gone");
    }

    // The order of these members matters: `kim` takes its address from `server`, `folder` its path
    // from `dir`, and `documents` is built on `folder`.
    ServerFixture server;
    AppState kim{server.baseUrl(), kNow};
    std::int64_t taskId = 0;
    QTemporaryDir dir;
    // Only a path at this point; a test that needs the folder on disk creates it.
    QString folder = dir.filePath(QStringLiteral("Documents"));
    DiskDocumentsFolder documents{folder};
};

class RefusingServer : public AttachmentsE2e {
protected:
    // 65536 bytes are the 64.0 KB that the refusal message names.
    RefusingServer()
        : AttachmentsE2e({QStringLiteral("--max-upload-bytes"), QStringLiteral("65536")})
    {
    }
};

TEST_F(AttachmentsE2e, AFileIsAttachedSavedTwiceBesideTheFileInTheWayAndRemoved)
{
    // Over a megabyte, so that the upload's progress is worth showing.
    QByteArray bytes(3 * 1024 * 1024 / 2, '\0');
    // The values run through 0 to 250 and repeat every 251 bytes, which does not line up with
    // power-of-two block sizes, so a lost or swapped block changes the content.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    QList<std::pair<qint64, qint64>> progress;
    awaitTask(kim.todos.attach(taskId, QStringLiteral("report.pdf"), bytes,
                               [&progress](qint64 sent, qint64 total) { progress.append({sent, total}); }));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.back().first, progress.back().second);
    // At least the file's size, not exactly: the total may also count what the request sends
    // around the file.
    EXPECT_GE(progress.back().second, bytes.size());

    // The store has reloaded: the task lists the file.
    ASSERT_EQ(held().attachments.size(), 1);
    const Attachment attachment = held().attachments.front();
    EXPECT_EQ(attachment.name, QStringLiteral("report.pdf"));

    // A file of that name is in the way: it stays, and each copy takes the next free name.
    const QString mine = QDir(folder).filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Longer than the upload and of other bytes, so even an overwrite that left the old tail in
    // place would be noticed.
    const QByteArray own(bytes.size() + 4096, 'o');
    {
        // The inner scope closes the file, so its content is written out before the first copy is
        // saved.
        QFile old(mine);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(own);
    }
    const QString copies[] = {QDir(folder).filePath(QStringLiteral("report (2).pdf")),
                              QDir(folder).filePath(QStringLiteral("report (3).pdf"))};
    for (const QString& path : copies) {
        const QByteArray fetched = awaitTask(kim.todos.downloadAttachment(attachment));
        EXPECT_EQ(documents.saveCopy(attachment.name, fetched), path);
        EXPECT_EQ(contentOf(path), bytes) << path.toStdString();
    }
    EXPECT_EQ(contentOf(mine), own);
    const QString path = copies[0];

    awaitTask(kim.todos.removeAttachment(attachment.id));
    EXPECT_TRUE(held().attachments.isEmpty());
    // `attachment` is a copy taken before the removal, so its id can still be asked for.
    EXPECT_THROW(awaitTask(kim.todos.downloadAttachment(attachment)), ApiException);
    EXPECT_EQ(contentOf(path), bytes) << "the saved copy is the user's own";
    // Hidden files are listed too, so a leftover temporary file would fail this. The list is
    // sorted by name, and a space sorts before a dot.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("report (2).pdf"), QStringLiteral("report (3).pdf"), QStringLiteral("report.pdf")}));
}

TEST_F(RefusingServer, AFileOverTheLimitIsRefusedWithTheServicesMessage)
{
    try {
        // 70 KB, or 71680 bytes, against the limit of 65536.
        awaitTask(kim.todos.attach(taskId, QStringLiteral("scan.tiff"), QByteArray(70 * 1024, 'x')));
        FAIL() << "the upload went through";
    } catch (const ApiException& refused) {
        EXPECT_EQ(refused.message(), QStringLiteral("The file is larger than 64.0 KB."));
    }
    // Reloads first, so that the empty list is the server's answer and not just what the store
    // held before the upload.
    awaitTask(kim.todos.load());
    EXPECT_TRUE(held().attachments.isEmpty());

    // Under the limit the same task takes a file.
    awaitTask(kim.todos.attach(taskId, QStringLiteral("small.txt"), QByteArray(1024, 'x')));
    EXPECT_EQ(held().attachments.size(), 1);
}

} // namespace
