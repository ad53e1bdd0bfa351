// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "support/private_dirs.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace orvel::test {

// Makes one temporary folder, creates a subfolder in it for each XDG variable, open to its owner
// alone, and exports the paths through the environment, where later lookups and child processes
// find them.
PrivateXdgDirs::PrivateXdgDirs()
    : m_root(QDir::tempPath() + QStringLiteral("/orvel-test-XXXXXX"))
{
    if (!m_root.isValid()) {
        std::fputs("Could not make a temporary folder for the test's own XDG folders\n", stderr);
        // Going on would leave the variables at their earlier values, so the run ends before a
        // test can touch those folders.
        std::abort();
    }
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {
        {"XDG_DATA_HOME", "data"},
        {"XDG_CONFIG_HOME", "config"},
        {"XDG_CACHE_HOME", "cache"},
        {"XDG_STATE_HOME", "state"},
        {"XDG_RUNTIME_DIR", "runtime"},
    };
    for (const auto& [variable, folder] : folders) {
        const QString path = m_root.filePath(QString::fromLatin1(folder));
        QDir().mkpath(path);
        // The runtime folder must be private to its user, or Qt refuses it.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(variable, QFile::encodeName(path));
    }
}

} // namespace orvel::test
