// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/token_store.h"

#include "platform/file_secure_store.h"
#include "platform/keychain_secure_store.h"

namespace orvel {

// Picks the token store: a set ORVEL_TOKEN_FILE, even an empty one, decides for the file, and a
// path that fails its check throws instead of falling back to the keyring.
TokenStore chooseTokenStore()
{
    TokenStore chosen;
    if (qEnvironmentVariableIsSet("ORVEL_TOKEN_FILE")) {
        const QString path = qEnvironmentVariable("ORVEL_TOKEN_FILE");
        if (const std::optional<QString> problem = FileSecureStore::check(path))
            throw TokenFileError(*problem);
        chosen.store = std::make_unique<FileSecureStore>(path);
        return chosen;
    }
    auto keychain = std::make_unique<KeychainSecureStore>();
    // Taken before the move empties the local pointer; store owns the object, so this one must not
    // outlive it.
    chosen.keychain = keychain.get();
    chosen.store = std::move(keychain);
    return chosen;
}

} // namespace orvel
