// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Arbitrary bytes as the token file's content, read through the file store. Reading gives a
// value or refuses with TokenFileError, whose text is about the file and never holds its
// content. A file that reads can take a new token: the token reads back and every other
// entry keeps its value.
#include "platform/file_secure_store.h"

#include "support/await_task.h"

#include <QCoreApplication>
#include <QDir>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

using namespace orvel;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

const std::array<QString, 3> kKeys{QStringLiteral("orvel_access"), QStringLiteral("orvel_refresh"),
                                   QStringLiteral("")};

QString tokenPath()
{
    // In memory where there is a tmpfs: every write syncs the file.
    static const QString folder = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const QString path = base + QStringLiteral("/orvel-fuzz-token-%1").arg(::getpid());
        QDir().mkpath(path);
        return path;
    }();
    return folder + QStringLiteral("/tokens.json");
}

void writeContent(const QString& path, const std::uint8_t* data, std::size_t size)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    require(fd >= 0);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, data + done, size - done);
        require(put > 0);
        done += static_cast<std::size_t>(put);
    }
    ::close(fd);
}

using Entries = std::array<std::optional<QString>, kKeys.size()>;

// Every key's value, or nothing when the file is refused.
std::optional<Entries> readAll(FileSecureStore& store)
{
    Entries entries;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        try {
            entries[i] = test::awaitTask(store.read(kKeys[i]));
        } catch (const TokenFileError& error) {
            require(error.message().startsWith(QStringLiteral("The token file ")));
            require(i == 0); // the file gave one answer for the first key, the same for the rest
            return std::nullopt;
        }
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString path = tokenPath();
    writeContent(path, data, size);
    FileSecureStore store(path);
    const std::optional<Entries> before = readAll(store);
    if (!before)
        return 0;

    const QString token = QStringLiteral("fresh-token-\u00e9");
    test::awaitTask(store.write(kKeys[0], token));
    const std::optional<Entries> after = readAll(store);
    require(after.has_value());
    require((*after)[0] == token);
    for (std::size_t i = 1; i < kKeys.size(); ++i)
        require((*after)[i] == (*before)[i]);

    test::awaitTask(store.remove(kKeys[0]));
    const std::optional<Entries> removed = readAll(store);
    require(removed.has_value() && !(*removed)[0].has_value());
    for (std::size_t i = 1; i < kKeys.size(); ++i)
        require((*removed)[i] == (*before)[i]);
    return 0;
}
