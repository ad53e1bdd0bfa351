// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::server {

// The bytes of attached files, one file per attachment under the data folder. Files are named
// by random hexadecimal names chosen here; a user's file name never becomes part of a path.
class AttachmentFiles
{
public:
    explicit AttachmentFiles(std::filesystem::path dir);

    // Writes the bytes durably under a new random name and returns that name.
    [[nodiscard]] std::string store(std::string_view bytes) const;
    [[nodiscard]] std::optional<std::string> read(const std::string &storageName) const;
    void remove(const std::string &storageName) const noexcept;

private:
    [[nodiscard]] std::optional<std::filesystem::path> pathOf(const std::string &storageName) const;

    std::filesystem::path m_dir;
};

} // namespace orvel::server
