// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/startup.h"

#include "config/app_config.h"
#include "platform/xdg_integration.h"
#include "services/widget_service.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QMessageBox>
#include <QUrl>

#include <cstdio>
#include <stdexcept>

namespace orvel {

Launch parseLaunch(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption agent(QStringLiteral("agent"));
    const QCommandLineOption openUrl(QStringLiteral("open-url"), QString(), QStringLiteral("link"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({agent, openUrl, help});
    // Unknown options are not fatal: desktop launchers add their own.
    parser.parse(arguments);
    if (parser.isSet(help))
        return {Launch::Mode::help, {}};
    if (parser.isSet(openUrl))
        return {Launch::Mode::openUrl, parser.value(openUrl)};
    if (parser.isSet(agent))
        return {Launch::Mode::agent, {}};
    return {};
}

void setApplicationNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("orvel"));
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVEL_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("orvel"));
}

bool refuseUnusableBase()
{
    const std::optional<QString> problem = AppConfig::checkBase(AppConfig::apiBase());
    if (!problem)
        return false;
    std::fprintf(stderr, "orvel: %s\n", qPrintable(*problem));
    QMessageBox::critical(nullptr, QStringLiteral("orvel"), *problem);
    return true;
}

void registerWidgetCallback()
{
    if (const std::optional<QString> error = xdg::installLinkHandler(QCoreApplication::applicationFilePath()))
        throw std::runtime_error(error->toStdString());
}

int runOpenUrl(const QString& link)
{
    QCoro::waitFor(widgetInteractionCallback(QUrl(link)));
    return 0;
}

} // namespace orvel
