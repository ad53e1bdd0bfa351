// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/background_refresh.h"
#include "app/object_count_probe.h"
#include "app/orvel_app.h"
#include "app/startup.h"
#include "app/window_placement.h"
#include "config/app_config.h"
#include "platform/file_secure_store.h"
#include "platform/orvel_link.h"
#include "platform/single_instance.h"
#include "platform/task_cache.h"
#include "platform/token_store.h"
#include "services/api_client.h"
#include "services/notification_service.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QKeySequence>
#include <QMainWindow>
#include <QNetworkAccessManager>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <variant>
#include <exception>

using namespace orvel;

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Launch launch = parseLaunch(arguments);
    std::optional<std::int64_t> openTask;

    // The agent and the link handler run without any window, and so without a display.
    switch (launch.mode) {
    case Launch::Mode::help:
        std::puts("Usage: orvel [--agent | --open-url LINK]\n"
                  "  (no option)       open the application, or bring the running one to the front\n"
                  "  --agent           run the background refresh of the widget and the reminders\n"
                  "  --open-url LINK   orvel://open?id=N opens task N in the application;\n"
                  "                    orvel://toggle?id=N&token=T ticks task N off without a window\n"
                  "                    (the desktop widget's own links only)\n"
                  "The service address comes from ORVEL_API_BASE when it is set; ORVEL_TOKEN_FILE names a\n"
                  "private file (mode 0600) that keeps the sign-in instead of the desktop keyring.");
        return 0;
    case Launch::Mode::agent: {
        QCoreApplication core(argc, argv);
        setApplicationNames();
        return runAgent();
    }
    case Launch::Mode::openUrl: {
        const std::variant<OrvelLink, LinkError> link = parseOrvelLink(launch.url);
        if (const auto* refused = std::get_if<LinkError>(&link)) {
            QCoreApplication core(argc, argv);
            setApplicationNames();
            reportRefusedLink(refused->message);
            return 2;
        }
        const OrvelLink parsed = std::get<OrvelLink>(link);
        if (parsed.verb == OrvelLink::Verb::toggle) {
            QCoreApplication core(argc, argv);
            setApplicationNames();
            return runOpenUrl(launch.url);
        }
        openTask = parsed.id;
        break;
    }
    case Launch::Mode::app:
        break;
    }

    installObjectCountProbe();
    QApplication app(argc, argv);
    startObjectCountReport();
    setApplicationNames();
    if (refuseUnusableBase())
        return 1;

    // One window per user and service: a later start hands its task to the running one.
    SingleInstance instance(SingleInstance::defaultFolder(), SingleInstance::nameFor(AppConfig::apiBase()));
    switch (instance.claim(openTask)) {
    case SingleInstance::Role::handedOff:
        return 0;
    case SingleInstance::Role::alone:
        qDebug().noquote() << QStringLiteral("Running on its own: ") + instance.problem();
        break;
    case SingleInstance::Role::primary:
        break;
    }

    // ORVEL_TOKEN_FILE is honoured as the command line honours it: the same file, the same
    // refusals, so that a headless run can start signed in.
    TokenStore tokens;
    try {
        tokens = chooseTokenStore();
    } catch (const TokenFileError& error) {
        std::fprintf(stderr, "orvel: %s\n", qPrintable(error.message()));
        showStartupError(error.message());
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
    // The notification service's start (a round trip to the desktop's notification server), the
    // agent's start and the link handler's registration: the window does not need them for its
    // first frame. Whatever needs notices before then starts the service itself.
    afterFirstFrame(window, [] {
        NotificationService::instance().init();
        _initBackgroundRefresh();
        try {
            registerWidgetCallback();
        } catch (const std::exception& error) {
            qDebug().noquote() << QStringLiteral("Widget interactivity unavailable: ")
                    + QString::fromUtf8(error.what());
        }
    });
    QObject::connect(&instance, &SingleInstance::requested, &root,
                     [&root](std::optional<std::int64_t> task) { root.openTask(task); });
    if (openTask)
        root.openTask(openTask);
    return QApplication::exec();
}
