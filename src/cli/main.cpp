// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "cli/cli_args.h"

#include <QCoreApplication>
#include <QTextStream>


int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const auto parsed = orvel::parseCliArgs(args);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (const auto* error = std::get_if<orvel::CliUsageError>(&parsed)) {
        err << "orvel-cli: " << error->message << "\nRun 'orvel-cli --help' for usage.\n";
        return 2;
    }
    if (std::get<orvel::CliArgs>(parsed).command == orvel::CliCommand::Help) {
        out << orvel::cliUsage();
        return 0;
    }
    err << "orvel-cli: this command is not available in this build yet.\n";
    return 1;
}
