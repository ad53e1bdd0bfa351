// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "cli/cli_args.h"
#include "cli/cli_runner.h"
#include "platform/file_secure_store.h"
#include "platform/keychain_secure_store.h"
#include "platform/token_store.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <memory>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// Runs one command of orvel-cli from arguments to exit status. main turns the arguments into a
// command, picks a token store, and drives the runCli coroutine on an event loop until it reports
// a status. Bad usage, help and a token file error return before that loop exists. The runner
// reaches the terminal only through the CliIo callbacks, which lead back to writeTo and password.
// Text is written in the local encoding and flushed at once, so a prompt without a line end still
// appears.
void writeTo(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// One line of standard input without its line end; nothing at the end of input. At a
// terminal the line is typed with echo off so that the password never shows.
std::optional<QString> readPasswordLine()
{
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios saved{};
    if (terminal) {
        writeTo(stderr, QStringLiteral("Password: "));
        if (::tcgetattr(STDIN_FILENO, &saved) == 0) {
            // Works on a copy, so that saved keeps the original modes to put back after the read.
            // ECHONL still echoes the Enter key, which moves the cursor off the prompt line.
            termios quiet = saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            quiet.c_lflag |= ECHONL;
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    std::string line;
    // Tells an empty line from the end of input: a lone line end gives an empty password, while
    // immediate end of input gives nothing.
    bool any = false;
    for (int c = std::fgetc(stdin); c != EOF; c = std::fgetc(stdin)) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // Input with CRLF line ends leaves a carriage return behind: "abc\r\n" becomes "abc".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (!any)
        return std::nullopt;
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

std::optional<QString> password()
{
    // A variable that is set but empty still counts as an answer, so standard input is not read.
    if (qEnvironmentVariableIsSet("ORVEL_PASSWORD"))
        return qEnvironmentVariable("ORVEL_PASSWORD");
    return readPasswordLine();
}

// Debug and info lines of the shared services are meant for the desktop's debug console;
// here they would only clutter standard error. ORVEL_CLI_DEBUG brings them back.
void messageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Read once, at the first message; later changes to the variable have no effect.
    static const bool debug = qEnvironmentVariableIsSet("ORVEL_CLI_DEBUG");
    if (!debug && (type == QtDebugMsg || type == QtInfoMsg))
        return;
    writeTo(stderr, message + QLatin1Char('\n'));
}

} // namespace

int main(int argc, char** argv)
{
    // Installed before the application object so that messages from its construction are filtered
    // too.
    qInstallMessageHandler(messageHandler);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvel"));

    QStringList words = QCoreApplication::arguments();
    // The first entry is the program name, which is not part of the command.
    words.removeFirst();
    const auto parsed = orvel::parseCliArgs(words);
    if (const auto* error = std::get_if<orvel::CliUsageError>(&parsed)) {
        writeTo(stderr, QStringLiteral("orvel-cli: %1\nRun 'orvel-cli --help' for usage.\n").arg(error->message));
        return orvel::kCliUsage;
    }
    const orvel::CliArgs& args = std::get<orvel::CliArgs>(parsed);
    if (args.command == orvel::CliCommand::Help) {
        writeTo(stdout, orvel::cliUsage());
        return orvel::kCliOk;
    }

    orvel::TokenStore tokens;
    try {
        tokens = orvel::chooseTokenStore();
    } catch (const orvel::TokenFileError& error) {
        writeTo(stderr, QStringLiteral("orvel-cli: %1\n").arg(error.message()));
        return orvel::kCliUsage;
    }
    orvel::SecureStore& store = *tokens.store;
    orvel::KeychainSecureStore* keychain = tokens.keychain;

    orvel::CliIo io{
        [](const QString& text) { writeTo(stdout, text); },
        [](const QString& text) { writeTo(stderr, text); },
        password,
    };

    int status = orvel::kCliRefused;
    QEventLoop loop;
    // The task starts running inside drive() and may finish before the loop starts. A quit() sent
    // then would be lost and exec() would wait forever, so the flag decides whether to enter the
    // loop.
    bool finished = false;
    auto drive = [&]() -> QCoro::Task<> {
        status = co_await orvel::runCli(args, store, io);
        finished = true;
        loop.quit();
    };
    QCoro::Task<> running = drive();
    if (!finished)
        loop.exec();

    const bool signedIn = args.command == orvel::CliCommand::Login || args.command == orvel::CliCommand::Register;
    // keychain may be null, so it is tested before use. The warning leaves the status at success.
    if (signedIn && status == orvel::kCliOk && keychain && keychain->inMemoryOnly())
        writeTo(stderr, QStringLiteral("orvel-cli: no keyring answered, so this sign-in lasts for this run "
                                       "only. Set ORVEL_TOKEN_FILE to keep it in a private file.\n"));
    return status;
}
