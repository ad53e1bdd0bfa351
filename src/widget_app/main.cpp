// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/orvel_link.h"
#include "platform/sqlite_shared_store.h"
#include "services/widget_service.h"
#include "widget_app/desktop_widget.h"
#include "widget_app/widget_window.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <cstring>

using namespace orvel;

namespace {

// The application beside this program: installed both live in one folder, in a build folder
// the app is in ../app.
QString appProgram()
{
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {here.filePath(QStringLiteral("orvel")), here.filePath(QStringLiteral("../app/orvel"))}) {
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    }
    return QStringLiteral("orvel");
}

} // namespace

int main(int argc, char** argv)
{
    // Before the application object, so that the usage prints where there is no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::puts("Usage: orvel-widget\n  Shows your open tasks in a small window on the desktop.");
            return 0;
        }
    }
    QApplication app(argc, argv);
    // The same names as the app, so that both meet in the same shared store.
    QCoreApplication::setApplicationName(QStringLiteral("orvel"));
    QGuiApplication::setDesktopFileName(QStringLiteral("orvel-widget"));

    SqliteSharedStore& store = SqliteSharedStore::shared();
    store.watch();
    const QString settings = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
        + QStringLiteral("/widget.ini");
    WidgetWindow window(store, settings);
    // Each run of the widget is a session of its own: links of earlier runs no longer act.
    WidgetService::instance().startLinkSession();
    window.view().onToggle = [](std::int64_t id) {
        // Ticked in this process, exactly like the widget link, then redrawn from the store.
        QCoro::connect(widgetInteractionCallback(QUrl(WidgetService::instance().toggleLink(id))), qApp, [] {});
    };
    // The app opens the task, in the window that runs when one does.
    window.view().onOpen = [](std::int64_t id) {
        QProcess::startDetached(appProgram(), {QStringLiteral("--open-url"), openTaskLink(id)});
    };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, [&window] {
        window.saveState();
        // A tick still showing its Undo is sent before the program ends, and waited for.
        if (const std::optional<std::int64_t> id = window.view().pendingTick()) {
            window.view().undoTick();
            QCoro::waitFor(widgetInteractionCallback(QUrl(WidgetService::instance().toggleLink(*id))));
        }
    });
    window.show();
    return QApplication::exec();
}
