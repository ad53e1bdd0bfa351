// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

namespace orvel {

class Gallery;

// Adds the pages of the application shell: the sign-in screens in their states, the waiting
// page and the signed-in page. Fixture data only; nothing reaches the network.
void addShellPages(Gallery& gallery);

} // namespace orvel
