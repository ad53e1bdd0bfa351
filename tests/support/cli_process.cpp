// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "support/cli_process.h"

#include <boost/json/parse.hpp>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace orvel::test {

// Runs the command line program as a child process with a prepared environment and hands back its
// exit code and output. The environment is built afresh in run, which registerAccount, add and
// json all go through, so the same isolation holds for them too. State between runs lives in files
// under m_dir: a later run for the same account gets the same token file path and home. Failures
// come back as values, with code -1, 0 or a JSON null.
CliProcess::CliProcess(QString apiBase)
    : m_apiBase(std::move(apiBase))
{
}

QString CliProcess::binary()
{
    return QString::fromLocal8Bit(qgetenv("ORVEL_CLI_BIN")).trimmed();
}

QString CliProcess::tokenFile(const QString& account) const
{
    return m_dir.filePath(account + QStringLiteral(".tokens"));
}

QString CliProcess::email(const QString& account)
{
    return account + QStringLiteral("@example.com");
}

CliProcess::Result CliProcess::run(const QString& account, const QStringList& args, const QByteArray& input,
                                   const QStringList& extraEnv) const
{
    // The temporary folder starts empty, so the account's home is made before the child is pointed
    // at it; mkpath also succeeds when it exists from an earlier run.
    const QString home = m_dir.filePath(QStringLiteral("home-") + account);
    QDir().mkpath(home);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // An inherited password must not stand in for the one on standard input; extraEnv is applied
    // later and can still set it.
    env.remove(QStringLiteral("ORVEL_PASSWORD"));
    env.insert(QStringLiteral("ORVEL_API_BASE"), m_apiBase);
    env.insert(QStringLiteral("ORVEL_TOKEN_FILE"), tokenFile(account));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    for (const QString& entry : extraEnv) {
        // Only the first equals sign splits an entry: A=b=c sets A to b=c.
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        env.insert(entry.left(equals), entry.mid(equals + 1));
    }

    QProcess process;
    process.setProcessEnvironment(env);
    process.start(binary(), args);
    Result result;
    if (!process.waitForStarted(30000)) {
        result.err = process.errorString();
        return result;
    }
    process.write(input);
    // Ends standard input once the bytes are written, so a child that reads to the end does not
    // wait forever.
    process.closeWriteChannel();
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        result.err = QStringLiteral("orvel-cli did not finish");
        return result;
    }
    // exitCode means nothing after a crash, so a crash reports -1, as do a failed start and a
    // timeout.
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

CliProcess::Result CliProcess::registerAccount(const QString& account) const
{
    return run(account, {QStringLiteral("register"), email(account), account, account.toUpper()},
               password + "\n");
}

std::int64_t CliProcess::add(const QString& account, const QStringList& args) const
{
    const Result result = run(account, QStringList{QStringLiteral("add")} + args);
    // "Added [x] #42 Milk" gives 42; the space after the digits is required.
    static const QRegularExpression added(QStringLiteral("^Added \\[.\\] #(\\d+) "));
    const auto match = added.match(result.out);
    if (result.code != 0 || !match.hasMatch())
        return 0;
    return match.captured(1).toLongLong();
}

boost::json::value CliProcess::json(const QString& account, const QStringList& args) const
{
    const Result result = run(account, args + QStringList{QStringLiteral("--json")});
    if (result.code != 0)
        return nullptr;
    // With an error code, malformed output gives null instead of throwing.
    boost::system::error_code error;
    boost::json::value value = boost::json::parse(result.out.toStdString(), error);
    return error ? boost::json::value(nullptr) : value;
}

} // namespace orvel::test
