// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <boost/json/value.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>

namespace orvel::test {

// Runs the built orvel-cli (ORVEL_CLI_BIN) as named accounts against one service. Each
// account keeps its tokens in a token file of its own inside a temporary folder, and every
// run gets a home and data folders of its own there, so nothing touches the real desktop.
class CliProcess {
public:
    struct Result {
        int code = -1;
        QString out;
        QString err;
    };

    explicit CliProcess(QString apiBase);

    // The path in ORVEL_CLI_BIN; empty when orvel-cli is not built.
    [[nodiscard]] static QString binary();

    // Runs orvel-cli with args as account; input is fed to standard input and closed.
    Result run(const QString& account, const QStringList& args, const QByteArray& input = {},
               const QStringList& extraEnv = {}) const;

    // Registers account (its e-mail is account@example.com, its user name account) with the
    // password "correct horse battery" typed on standard input.
    Result registerAccount(const QString& account) const;
    // Runs "add" and gives the new task's id, or 0 when that failed.
    std::int64_t add(const QString& account, const QStringList& args) const;
    // Runs a command with --json and gives the parsed output (null when it failed).
    boost::json::value json(const QString& account, const QStringList& args) const;

    [[nodiscard]] QString tokenFile(const QString& account) const;
    [[nodiscard]] static QString email(const QString& account);
    [[nodiscard]] QString apiBase() const { return m_apiBase; }

    static inline const QByteArray password = "correct horse battery";

private:
    QString m_apiBase;
    QTemporaryDir m_dir;
};

} // namespace orvel::test
