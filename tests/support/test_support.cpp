// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Anchor of the shared test helpers library.
namespace orvel::test {
int supportAnchor() { return 0; }
}
