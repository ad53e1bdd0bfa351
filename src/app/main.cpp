// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/background_refresh.h"
#include "app/orvel_app.h"
#include "app/startup.h"
#include "app/window_placement.h"
#include "platform/file_secure_store.h"
#include "platform/task_cache.h"
#include "platform/token_store.h"
#include "services/api_client.h"
#include "services/notification_service.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QKeySequence>
#include <QMainWindow>
#include <QMessageBox>
#include <QNetworkAccessManager>

#include <cstdio>
#include <exception>

using namespace orvel;

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Launch launch = parseLaunch(arguments);

    // The agent and the link handler run without any window, and so without a display.
    switch (launch.mode) {
    case Launch::Mode::help:
        std::puts("Usage: orvel [--agent | --open-url orvel://toggle?id=N]\n"
                  "  (no option)       open the application\n"
                  "  --agent           run the background refresh of the widget and the reminders\n"
                  "  --open-url LINK   handle one link of the desktop widget and exit\n"
                  "The service address comes from ORVEL_API_BASE when it is set; ORVEL_TOKEN_FILE names a\n"
                  "private file (mode 0600) that keeps the sign-in instead of the desktop keyring.");
        return 0;
    case Launch::Mode::agent: {
        QCoreApplication core(argc, argv);
        setApplicationNames();
        return runAgent();
    }
    case Launch::Mode::openUrl: {
        QCoreApplication core(argc, argv);
        setApplicationNames();
        return runOpenUrl(launch.url);
    }
    case Launch::Mode::app:
        break;
    }

    QApplication app(argc, argv);
    setApplicationNames();
    if (refuseUnusableBase())
        return 1;

    QCoro::waitFor(NotificationService::instance().init());
    _initBackgroundRefresh();
    try {
        registerWidgetCallback();
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Widget interactivity unavailable: ") + QString::fromUtf8(error.what());
    }

    // ORVEL_TOKEN_FILE is honoured as the command line honours it: the same file, the same
    // refusals, so that a headless run can start signed in.
    TokenStore tokens;
    try {
        tokens = chooseTokenStore();
    } catch (const TokenFileError& error) {
        std::fprintf(stderr, "orvel: %s\n", qPrintable(error.message()));
        QMessageBox::critical(nullptr, QStringLiteral("orvel"), error.message());
        return 1;
    }

    QNetworkAccessManager http;
    ApiClient api(http, *tokens.store);

    // Outlives the root, whose models save into it until they go.
    TaskCache cache(TaskCache::defaultPath());
    OrvelApp::Sources sources;
    sources.cache = &cache;
    OrvelApp root(api, sources);
    QMainWindow& window = root.window();
    const QString placement = windowPlacementFile();
    restoreWindowPlacement(window, placement);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window,
                     [&window, placement] { saveWindowPlacement(window, placement); });
    auto* quit = new QAction(QStringLiteral("Quit"), &window);
    quit->setShortcut(QKeySequence::Quit);
    quit->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(quit, &QAction::triggered, &app, &QApplication::closeAllWindows);
    window.addAction(quit);
    traceStartup(root);
    root.show();
    return QApplication::exec();
}
