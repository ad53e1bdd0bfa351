// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/disk_documents_folder.h"
#include "platform/documents_folder.h"
#include "platform/file_error.h"

#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace orvel {
namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

TEST(SafeFileName, KeepsTheBareNameAndMendsWhatNoFileCanBeCalled)
{
    struct Case {
        QString name;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {QStringLiteral("Übersicht März.xlsx"), QStringLiteral("Übersicht März.xlsx")},
        {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
        {QStringLiteral("../../.bashrc"), QStringLiteral(".bashrc")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("C:\\Users\\kim\\notes.txt"), QStringLiteral("notes.txt")},
        {QStringLiteral("a/b\\c.txt"), QStringLiteral("c.txt")},
        {QStringLiteral("folder/"), QStringLiteral("file")},
        {QString(), QStringLiteral("file")},
        {QStringLiteral("   "), QStringLiteral("file")},
        {QStringLiteral("."), QStringLiteral("file")},
        {QStringLiteral(".."), QStringLiteral("file")},
        {QStringLiteral("x/.."), QStringLiteral("file")},
        {QStringLiteral("line\nbreak.txt"), QStringLiteral("line_break.txt")},
        {QStringLiteral("tab\there"), QStringLiteral("tab_here")},
        {QStringView(u"nul\u0000.txt", 8).toString(), QStringLiteral("nul_.txt")},
        {QStringLiteral("del\u007f.txt"), QStringLiteral("del_.txt")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeFileName(c.name), c.expected) << c.name.toStdString();
}

TEST(SafeFileName, CutsALongNameToWhatAFileSystemTakesKeepingTheExtension)
{
    const QString longName = QString(300, QLatin1Char('a')) + QStringLiteral(".pdf");
    const QString cut = safeFileName(longName);
    EXPECT_EQ(cut.toUtf8().size(), 255);
    EXPECT_TRUE(cut.endsWith(QLatin1String("a.pdf")));

    // Multi-byte letters are never split, a character outside the BMP included.
    const QString wide = QString(100, QChar(0x00FC)) + QString::fromUcs4(U"\U0001F600").repeated(40) + QStringLiteral(".txt");
    const QString cutWide = safeFileName(wide);
    EXPECT_LE(cutWide.toUtf8().size(), 255);
    EXPECT_TRUE(cutWide.endsWith(QLatin1String(".txt")));
    EXPECT_EQ(QString::fromUtf8(cutWide.toUtf8()), cutWide);
}

class DiskDocumentsFolderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("Documents"));
    DiskDocumentsFolder documents{folder};

    [[nodiscard]] QStringList entries() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(DiskDocumentsFolderTest, SavesUnderTheBareNameAndReplacesAnEarlierCopy)
{
    const QString first = documents.saveCopy(QStringLiteral("report.pdf"), "first version, rather long");
    EXPECT_EQ(first, QDir(folder).filePath(QStringLiteral("report.pdf")));
    EXPECT_EQ(contentOf(first), "first version, rather long");

    // Shorter bytes over a longer file: replaced, nothing of the old tail left.
    const QString second = documents.saveCopy(QStringLiteral("../elsewhere/report.pdf"), "second");
    EXPECT_EQ(second, first);
    EXPECT_EQ(contentOf(first), "second");
    EXPECT_EQ(entries(), QStringList{QStringLiteral("report.pdf")});
}

TEST_F(DiskDocumentsFolderTest, ANameThatIsNoFileNameIsSavedUnderASafeOne)
{
    const QString path = documents.saveCopy(QStringLiteral(".."), "bytes");
    EXPECT_EQ(path, QDir(folder).filePath(QStringLiteral("file")));
    EXPECT_EQ(contentOf(path), "bytes");
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(DiskDocumentsFolderTest, AFailedWriteLeavesTheEarlierCopyWholeAndNoTemporaryFile)
{
    const QString path = documents.saveCopy(QStringLiteral("report.pdf"), "the good copy");

    // The disk refuses files over 4 KiB (as a full disk would) while a 1 MiB copy is written.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::optional<QString> message;
    try {
        documents.saveCopy(QStringLiteral("report.pdf"), QByteArray(1024 * 1024, 'x'));
    } catch (const FileError& error) {
        message = error.message();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->startsWith(QStringLiteral("Could not save ") + path)) << message->toStdString();
    EXPECT_EQ(contentOf(path), "the good copy");
    EXPECT_EQ(entries(), QStringList{QStringLiteral("report.pdf")});
}

TEST_F(DiskDocumentsFolderTest, AFolderInTheWayIsAClearFailure)
{
    ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("Projects"))));
    try {
        documents.saveCopy(QStringLiteral("Projects"), "bytes");
        FAIL() << "saved over a folder";
    } catch (const FileError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Could not save "))) << error.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("Projects"))).isDir());
}

} // namespace
} // namespace orvel
