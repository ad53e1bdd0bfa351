// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QTemporaryDir>

namespace orvel::test {

// Points the XDG data, config, cache and state folders and the runtime folder of this process
// (and of the programs it starts) at a fresh temporary folder, so that a test run never reads
// or writes the developer's own application data. Made before the application object, kept
// for the life of the program; the folder goes with it.
class PrivateXdgDirs {
public:
    PrivateXdgDirs();

    [[nodiscard]] QString root() const { return m_root.path(); }

private:
    QTemporaryDir m_root;
};

} // namespace orvel::test
