// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::server {

// Creates the folder and its missing parents for this account only (0700, whatever the umask).
void makePrivateDirectories(const std::filesystem::path &dir);

// The bytes of attached files, one file per attachment under the data folder. Files are named
// by random hexadecimal names chosen here; a user's file name never becomes part of a path.
class AttachmentFiles
{
public:
    explicit AttachmentFiles(std::filesystem::path dir);

    // A file being received: written under a temporary name in the same folder, then made
    // durable and given its final name by keep(). Removed when dropped without keep().
    class Incoming
    {
    public:
        explicit Incoming(const AttachmentFiles &files);
        Incoming(const Incoming &) = delete;
        Incoming &operator=(const Incoming &) = delete;
        ~Incoming();

        void write(std::string_view bytes);
        [[nodiscard]] std::int64_t size() const { return m_size; }
        // Flushes, renames and returns the storage name.
        [[nodiscard]] std::string keep();

    private:
        const AttachmentFiles &m_files;
        std::string m_name;
        std::filesystem::path m_tempPath;
        int m_fd = -1;
        std::int64_t m_size = 0;
    };

    // Writes the bytes durably under a new random name and returns that name.
    [[nodiscard]] std::string store(std::string_view bytes) const;
    // The stored file opened for reading (a descriptor), or -1.
    [[nodiscard]] int open(const std::string &storageName) const;
    [[nodiscard]] std::optional<std::string> read(const std::string &storageName) const;
    void remove(const std::string &storageName) const noexcept;

private:
    [[nodiscard]] std::optional<std::filesystem::path> pathOf(const std::string &storageName) const;

    std::filesystem::path m_dir;
};

} // namespace orvel::server
