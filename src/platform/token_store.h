// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/secure_store.h"

#include <memory>

namespace orvel {

class KeychainSecureStore;

// Where this run keeps the sign-in tokens: the file that ORVEL_TOKEN_FILE names when that
// variable is set (the opt-in for headless use), the desktop keyring otherwise. The app and
// the command line choose the same way, so one token file serves both.
struct TokenStore {
    std::unique_ptr<SecureStore> store;
    // The keyring when it was chosen, to ask afterwards whether it fell back to memory.
    KeychainSecureStore* keychain = nullptr;
};

// Throws TokenFileError, with the reason, when ORVEL_TOKEN_FILE is set but its file may not
// be used (empty, a link, open to other users, of another user, in a missing folder).
[[nodiscard]] TokenStore chooseTokenStore();

} // namespace orvel
