// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "store/attachment_files.h"

#include "core/secrets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace orvel::server {
namespace {

// Keeps attachment bytes as files in one private folder. A new file goes through Incoming, which
// creates a ".part" file, appends to it, and on keep() flushes and renames it, so a final name
// appears only once the content is complete. Opening, reading and removing all resolve the name
// through pathOf first. The loop here is needed because a POSIX write may take fewer bytes than
// asked.
void writeAll(int fd, std::string_view bytes)
{
    const char *p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR) {
                continue;
            }
            throw std::system_error(errno, std::generic_category(), "cannot write an attachment");
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

} // namespace

// Builds the path up one part at a time: "a/b/c" tries "a", "a/b", then "a/b/c". Parents that
// already exist keep their permissions; only the last folder is reset.
void makePrivateDirectories(const std::filesystem::path &dir)
{
    std::filesystem::path partial;
    for (const auto &part : dir) {
        partial /= part;
        if (partial.empty() || std::filesystem::exists(partial)) {
            continue;
        }
        // EEXIST is accepted because something else may create the folder between the check and
        // this call.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            throw std::system_error(errno, std::generic_category(), "cannot create " + partial.string());
        }
    }
    // The folder itself holds the users' files: only this account may look inside.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

AttachmentFiles::AttachmentFiles(std::filesystem::path dir)
    : m_dir(std::move(dir))
{
    makePrivateDirectories(m_dir);
}

// Accepts 1 to 64 characters of 0-9 and a-f. Without slashes or dots a name cannot lead out of the
// folder or match a ".part" file.
std::optional<std::filesystem::path> AttachmentFiles::pathOf(const std::string &storageName) const
{
    if (storageName.empty() || storageName.size() > 64) {
        return std::nullopt;
    }
    for (char c : storageName) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return std::nullopt;
        }
    }
    return m_dir / storageName;
}

AttachmentFiles::Incoming::Incoming(const AttachmentFiles &files)
    : m_files(files)
    , m_name(randomHex(16))
    , m_tempPath(files.m_dir / (m_name + ".part"))
{
    // O_EXCL makes a name collision an error instead of overwriting another upload.
    m_fd = ::open(m_tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot create an attachment");
    }
}

AttachmentFiles::Incoming::~Incoming()
{
    // An open descriptor means keep() did not get as far as closing it, so the partial file is
    // deleted.
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_tempPath.c_str());
    }
}

void AttachmentFiles::Incoming::write(std::string_view bytes)
{
    writeAll(m_fd, bytes);
    m_size += static_cast<std::int64_t>(bytes.size());
}

// May be called once, after the last write(), because it closes the descriptor. The flush comes
// before the rename so that the final name is not given to unflushed data.
std::string AttachmentFiles::Incoming::keep()
{
    if (::fsync(m_fd) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot flush an attachment");
    }
    ::close(m_fd);
    // Tells the destructor to leave the file alone, so a failed rename below has to delete it
    // itself.
    m_fd = -1;
    std::error_code ec;
    std::filesystem::rename(m_tempPath, *m_files.pathOf(m_name), ec);
    if (ec) {
        ::unlink(m_tempPath.c_str());
        throw std::system_error(ec, "cannot store an attachment");
    }
    return m_name;
}

std::string AttachmentFiles::store(std::string_view bytes) const
{
    Incoming incoming(*this);
    incoming.write(bytes);
    return incoming.keep();
}

// Returns -1 for a rejected name as well as for a failed open. The caller must close the
// descriptor.
int AttachmentFiles::open(const std::string &storageName) const
{
    auto path = pathOf(storageName);
    return path ? ::open(path->c_str(), O_RDONLY | O_CLOEXEC) : -1;
}

// Loads the whole file into memory. An empty file gives an empty string, not nullopt.
std::optional<std::string> AttachmentFiles::read(const std::string &storageName) const
{
    auto path = pathOf(storageName);
    if (!path) {
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void AttachmentFiles::remove(const std::string &storageName) const noexcept
{
    if (auto path = pathOf(storageName)) {
        // Selects the overload that reports errors here instead of throwing; a file already gone
        // is not an error.
        std::error_code ec;
        std::filesystem::remove(*path, ec);
    }
}

} // namespace orvel::server
