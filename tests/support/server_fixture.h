// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace orvel::test {

// Runs orvel-server (the binary named by ORVEL_SERVER_BIN) on an ephemeral loopback port
// with a database and data folder of its own, and stops it on destruction.
//
//   ServerFixture server({QStringLiteral("--access-ttl"), QStringLiteral("2")});
//   if (!server.available()) GTEST_SKIP() << server.error();
//   ASSERT_TRUE(server.started()) << server.error();
class ServerFixture {
public:
    explicit ServerFixture(QStringList extraArgs = {});
    ~ServerFixture();
    ServerFixture(const ServerFixture&) = delete;
    ServerFixture& operator=(const ServerFixture&) = delete;

    // The path in ORVEL_SERVER_BIN; empty when the server is not built.
    [[nodiscard]] static QString binary();

    // False when ORVEL_SERVER_BIN is empty (the tests skip).
    [[nodiscard]] bool available() const { return m_available; }
    [[nodiscard]] bool started() const { return !m_baseUrl.isEmpty(); }
    // Why it did not start.
    [[nodiscard]] QString error() const { return m_error; }
    // http://127.0.0.1:PORT
    [[nodiscard]] QString baseUrl() const { return m_baseUrl; }
    [[nodiscard]] QString dataDir() const;
    // The last lines the server wrote (its request log and errors), for failure messages.
    [[nodiscard]] QString output() const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    bool m_available = false;
    QString m_baseUrl;
    QString m_error;
    QByteArray m_output;
};

} // namespace orvel::test
