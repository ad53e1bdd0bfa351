// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "store/attachment_files.h"

#include "core/secrets.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace orvel::server {
namespace {

void writeAll(int fd, std::string_view bytes)
{
    const char *p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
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

AttachmentFiles::AttachmentFiles(std::filesystem::path dir)
    : m_dir(std::move(dir))
{
    std::filesystem::create_directories(m_dir);
    std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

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

std::string AttachmentFiles::store(std::string_view bytes) const
{
    std::string name = randomHex(16);
    auto finalPath = *pathOf(name);
    auto tempPath = m_dir / (name + ".part");
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot create an attachment");
    }
    try {
        writeAll(fd, bytes);
        if (::fsync(fd) != 0) {
            throw std::system_error(errno, std::generic_category(), "cannot flush an attachment");
        }
    } catch (...) {
        ::close(fd);
        ::unlink(tempPath.c_str());
        throw;
    }
    ::close(fd);
    std::filesystem::rename(tempPath, finalPath);
    return name;
}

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
        std::error_code ec;
        std::filesystem::remove(*path, ec);
    }
}

} // namespace orvel::server
