// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvel::server {

// Must run once before any other function here (libsodium's own initialisation).
void initSecrets();

// A random text usable in URLs and headers, carrying `bytes` bytes of entropy.
[[nodiscard]] std::string randomToken(std::size_t bytes = 32);

// Lower-case hexadecimal of `bytes` random bytes, for file names.
[[nodiscard]] std::string randomHex(std::size_t bytes = 16);

// The stored form of a token: a keyless BLAKE2b digest in hex. Tokens carry enough entropy
// that a fast digest is as good as a slow one; only the digest ever reaches the database.
[[nodiscard]] std::string tokenDigest(std::string_view token);

// argon2id in libsodium's self-describing text form, with the interactive limits.
[[nodiscard]] std::string hashPassword(std::string_view password);
[[nodiscard]] bool verifyPassword(const std::string &stored, std::string_view password);

// Runs the same work as a real verification, so that an unknown account takes as long as a
// wrong password.
void burnPasswordCheck(std::string_view password);

// Encrypts text so that only a holder of the token can read it back (XSalsa20-Poly1305 with a
// key derived from the token); base64. openWithToken answers nothing for a wrong token.
[[nodiscard]] std::string sealWithToken(std::string_view plain, std::string_view token);
[[nodiscard]] std::optional<std::string> openWithToken(std::string_view sealed, std::string_view token);

} // namespace orvel::server
