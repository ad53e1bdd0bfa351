// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/file_secure_store.h"

#include <boost/json.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

// Keeps string entries as one JSON object in a private file, with no copy held in memory between
// calls. read, write and remove each load the whole file first; the latter two then change the map
// and save it whole, through a temporary file renamed over the old one. unsafeReason holds the
// rules on file type, owner and mode, applied by path in check and to the open descriptor in load.
// File problems surface as TokenFileError, whose text names the path.
QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString linkRefusal(const QString& path)
{
    return QStringLiteral("The token file %1 is a symbolic link. Point ORVEL_TOKEN_FILE at the "
                          "file itself.")
        .arg(path);
}

// Why an opened or looked-up file must not hold tokens, or nothing.
std::optional<QString> unsafeReason(const QString& path, const struct stat& info)
{
    // Tested before the regular-file rule, which a link would fail too, so that the user gets the
    // more specific message. Only the lstat in check can report a link; fstat describes the opened
    // file itself.
    if (S_ISLNK(info.st_mode))
        return linkRefusal(path);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("The token file %1 is not a regular file.").arg(path);
    if (info.st_uid != geteuid())
        return QStringLiteral("The token file %1 belongs to another user.").arg(path);
    // Any group or other permission bit refuses the file: 0644 leaves 044 and is rejected with
    // "0644" in the message, 0600 leaves nothing and passes.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("The token file %1 can be read or changed by other users (mode %2). "
                              "Make it private with: chmod 600 %1")
            .arg(path)
            .arg(QString::number(info.st_mode & 0777, 8).rightJustified(4, QLatin1Char('0')));
    return std::nullopt;
}

// Sole owner of a descriptor, closing it on every way out, exceptions included. Copying is deleted
// because two owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd)
        : m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    [[nodiscard]] int get() const { return m_fd; }
    // Hands the descriptor to the caller, who must close it; the destructor then does nothing.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

} // namespace

FileSecureStore::FileSecureStore(QString path)
    : m_path(std::move(path))
{
}

std::optional<QString> FileSecureStore::check(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("ORVEL_TOKEN_FILE is set but empty.");
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it and hide it from unsafeReason.
    if (::lstat(native.constData(), &info) == 0)
        return unsafeReason(path, info);
    // A missing file is acceptable, since save creates it; any other lookup error is reported.
    if (errno != ENOENT)
        return QStringLiteral("The token file %1 cannot be checked: %2").arg(path, systemError(errno));
    const QFileInfo file(path);
    // save creates its temporary file in this folder and does not create the folder itself.
    if (!file.absoluteDir().exists())
        return QStringLiteral("The folder of the token file %1 does not exist.").arg(path);
    return std::nullopt;
}

QMap<QString, QString> FileSecureStore::load() const
{
    const QByteArray native = QFile::encodeName(m_path);
    Fd fd(::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        // No file yet means no entries, which lets the first write start from an empty map.
        if (errno == ENOENT)
            return {};
        // With O_NOFOLLOW, open fails with ELOOP when the last part of the path is a symbolic
        // link.
        if (errno == ELOOP)
            throw TokenFileError(linkRefusal(m_path));
        throw TokenFileError(
            QStringLiteral("The token file %1 cannot be opened: %2").arg(m_path, systemError(errno)));
    }
    // Checked on the open file itself, so a swap after the check cannot slip through.
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw TokenFileError(
            QStringLiteral("The token file %1 cannot be checked: %2").arg(m_path, systemError(errno)));
    if (const auto reason = unsafeReason(m_path, info))
        throw TokenFileError(*reason);

    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        // A signal interrupted the read before any data arrived, so it is simply tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw TokenFileError(
                QStringLiteral("The token file %1 cannot be read: %2").arg(m_path, systemError(errno)));
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        // Checked after each block, so memory use stays within 1 MiB plus one buffer even if the
        // file keeps growing while it is read.
        if (text.size() > 1024 * 1024)
            throw TokenFileError(QStringLiteral("The token file %1 is too large to be ours.").arg(m_path));
    }

    QMap<QString, QString> entries;
    // An empty or blank file counts as no entries; the parser would reject it as malformed.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return entries;
    boost::system::error_code error;
    const boost::json::value json = boost::json::parse(text, error);
    // Valid JSON that is not an object, such as a list, is refused the same way as a syntax error.
    const auto* object = error ? nullptr : json.if_object();
    if (!object)
        throw TokenFileError(QStringLiteral("The token file %1 is not in the expected form. Remove it "
                                            "and log in again.")
                                 .arg(m_path));
    for (const auto& [key, value] : *object) {
        // Values that are not strings are skipped, so they are also absent from the file after the
        // next save.
        if (const auto* string = value.if_string())
            entries.insert(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                           QString::fromUtf8(string->data(), static_cast<qsizetype>(string->size())));
    }
    return entries;
}

void FileSecureStore::save(const QMap<QString, QString>& entries) const
{
    // An existing file that has become unsafe is not silently replaced: the user should
    // learn that something else touched it.
    if (const auto reason = check(m_path))
        throw TokenFileError(*reason);

    boost::json::object object;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QByteArray key = it.key().toUtf8();
        const QByteArray value = it.value().toUtf8();
        object[std::string_view(key.constData(), static_cast<std::size_t>(key.size()))] =
            std::string_view(value.constData(), static_cast<std::size_t>(value.size()));
    }
    const std::string text = boost::json::serialize(object) + "\n";

    // mkstemp creates the file with mode 0600 at most, whatever the umask: there is no
    // moment in which another user could open it. The rename then replaces the old file
    // in one step, so a crash leaves either the old or the new tokens, never half of them.
    QByteArray pattern = QFile::encodeName(m_path) + ".XXXXXX";
    // mkostemp replaces the X's in pattern in place, so from here on pattern holds the real
    // temporary name that unlink and rename use. Being beside the target keeps both on one file
    // system, which rename requires.
    Fd fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.get() < 0)
        throw TokenFileError(
            QStringLiteral("The token file %1 cannot be written: %2").arg(m_path, systemError(errno)));
    const auto fail = [&](const QString& what) {
        // Taken first because unlink may overwrite errno. The lambda always throws, so the steps
        // below need no return after calling it.
        const int code = errno;
        ::unlink(pattern.constData());
        throw TokenFileError(QStringLiteral("The token file %1 cannot be written (%2): %3")
                                 .arg(m_path, what, systemError(code)));
    };
    // Sets the mode to exactly 0600, the owner bits included, so that the next load accepts the
    // file and can open it.
    if (::fchmod(fd.get(), S_IRUSR | S_IWUSR) != 0)
        fail(QStringLiteral("permissions"));
    std::size_t done = 0;
    // write may take only part of the data, so each round continues from the bytes already
    // accepted.
    while (done < text.size()) {
        const ssize_t put = ::write(fd.get(), text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            fail(QStringLiteral("write"));
        done += static_cast<std::size_t>(put);
    }
    // Must come before the rename: otherwise a crash could leave the new name pointing at data
    // that never reached the disk.
    if (::fsync(fd.get()) != 0)
        fail(QStringLiteral("sync"));
    // Closed by hand because a destructor cannot report the error. release comes first, so the
    // descriptor is not closed a second time when fail throws.
    if (::close(fd.release()) != 0)
        fail(QStringLiteral("close"));
    if (::rename(pattern.constData(), QFile::encodeName(m_path).constData()) != 0)
        fail(QStringLiteral("rename"));
}

QCoro::Task<std::optional<QString>> FileSecureStore::read(QString key)
{
    const QMap<QString, QString> entries = load();
    const auto found = entries.constFind(key);
    if (found == entries.constEnd())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<> FileSecureStore::write(QString key, QString value)
{
    // Loading first preserves the other entries, and if it throws, nothing is written.
    QMap<QString, QString> entries = load();
    entries.insert(key, value);
    save(entries);
    co_return;
}

QCoro::Task<> FileSecureStore::remove(QString key)
{
    QMap<QString, QString> entries = load();
    // Removing an unknown key leaves the file untouched and does not create a missing one.
    if (entries.remove(key) > 0)
        save(entries);
    co_return;
}

} // namespace orvel
