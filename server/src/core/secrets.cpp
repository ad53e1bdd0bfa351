// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "core/secrets.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>
#include <vector>

namespace orvel::server {

// Makes and checks secrets through libsodium: random tokens and names, token digests, password
// hashes, and text sealed under a token. A token yields two separate values, a keyless digest to
// store and a keyed one that serves as the encryption key. Sealed text is the base64 of nonce,
// authentication tag and ciphertext in that order; sealWithToken writes this layout and
// openWithToken takes it apart, so the two must change together.
void initSecrets()
{
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium could not be initialised");
    }
}

std::string randomToken(std::size_t bytes)
{
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    std::string out(sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // The encoded length includes the terminating NUL, which must not stay in the string: 32 bytes
    // give 43 characters.
    out.resize(std::char_traits<char>::length(out.c_str()));
    // sodium_memzero is not optimised away as a plain memset on a dying buffer may be.
    sodium_memzero(raw.data(), raw.size());
    return out;
}

std::string randomHex(std::size_t bytes)
{
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // One extra byte for the NUL that sodium_bin2hex writes; pop_back removes it again, so 16
    // bytes give 32 characters.
    std::string out(bytes * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), raw.data(), raw.size());
    out.pop_back();
    return out;
}

std::string tokenDigest(std::string_view token)
{
    // The digest length is part of the stored form: with another size or a key, digests already
    // stored would no longer match.
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(token.data()), token.size(),
                       nullptr, 0);
    std::string out(sizeof digest * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), digest, sizeof digest);
    out.pop_back();
    return out;
}

std::string hashPassword(std::string_view password)
{
    char out[crypto_pwhash_STRBYTES];
    // The result carries its own random salt and limits, so hashing one password twice gives
    // different texts.
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0) {
        throw std::runtime_error("out of memory while hashing a password");
    }
    return out;
}

bool verifyPassword(const std::string &stored, std::string_view password)
{
    // Salt and limits are read from the stored text, so hashes made with other limits still
    // verify.
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

void burnPasswordCheck(std::string_view password)
{
    static std::once_flag once;
    static std::string dummy;
    // The dummy comes from hashPassword so that its cost equals that of real hashes. call_once
    // makes concurrent first callers wait, and if hashing throws, the next call tries again.
    std::call_once(once, [] { dummy = hashPassword(randomToken(16)); });
    (void)verifyPassword(dummy, password);
}

namespace {

// The sealing key is a keyed digest of the token, so that the digest stored to find the row
// tells nothing about the key.
void sealingKey(unsigned char (&key)[crypto_secretbox_KEYBYTES], std::string_view token)
{
    // Used as the hash key, without its final NUL. Changing this text makes everything sealed so
    // far unreadable.
    static constexpr unsigned char context[] = "orvel sealed with a token";
    crypto_generichash(key, sizeof key, reinterpret_cast<const unsigned char *>(token.data()), token.size(), context,
                       sizeof context - 1);
}

} // namespace

std::string sealWithToken(std::string_view plain, std::string_view token)
{
    unsigned char key[crypto_secretbox_KEYBYTES];
    sealingKey(key, token);
    std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto *bytes = reinterpret_cast<unsigned char *>(box.data());
    // The key is the same for each use of a token, so each sealing needs a fresh nonce. It is
    // stored in front, where openWithToken finds it.
    randombytes_buf(bytes, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(bytes + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(plain.data()),
                          plain.size(), bytes, key);
    sodium_memzero(key, sizeof key);
    std::string out(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, box.size(), sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
    return out;
}

std::optional<std::string> openWithToken(std::string_view sealed, std::string_view token)
{
    std::string box(sealed.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(box.data()), box.size(), sealed.data(), sealed.size(),
                          nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL)
            != 0
        || length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        // Refusing short input here keeps the subtraction for the plain length from wrapping
        // around. Exactly nonce plus tag is allowed and stands for empty text.
        return std::nullopt;
    }
    unsigned char key[crypto_secretbox_KEYBYTES];
    sealingKey(key, token);
    const auto *bytes = reinterpret_cast<const unsigned char *>(box.data());
    std::string plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                        bytes + crypto_secretbox_NONCEBYTES, length - crypto_secretbox_NONCEBYTES,
                                        bytes, key);
    // Wiped before the result is looked at, so that the failing path clears the key too.
    sodium_memzero(key, sizeof key);
    if (rc != 0) {
        return std::nullopt;
    }
    return plain;
}

} // namespace orvel::server
