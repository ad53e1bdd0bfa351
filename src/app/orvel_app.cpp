// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/orvel_app.h"

#include "app/auth_gate.h"
#include "providers/auth_provider.h"
#include "providers/settings_provider.h"
#include "providers/todo_provider.h"
#include "providers/undo_queue.h"
#include "screens/navigation.h"
#include "screens/page_stack.h"
#include "screens/todo_list_screen.h"
#include "services/settings_service.h"
#include "services/widget_service.h"
#include "theme/brand_mark.h"
#include "theme/theme_manager.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLocale>
#include <QMainWindow>
#include <QPixmap>

namespace orvel {

namespace {

// How long quitting waits for deletions still held back for undo to be answered.
constexpr int quitFlushBound = 2000;

} // namespace

// An empty Sources leaves every pointer null: settings() then falls back to the shared services,
// and the models are given no cache.
OrvelApp::OrvelApp(ApiClient& api, QObject* parent)
    : OrvelApp(api, Sources{}, parent)
{
}

OrvelApp::OrvelApp(ApiClient& api, Sources sources, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_sources(sources)
    , m_themes(new ThemeManager(sources.systemScheme, this))
{
    // Dates and numbers on screen follow one fixed locale, whatever the desktop's is.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Until the window shows, the theme lands at once: the stored choice is not animated in.
    m_themes->setAnimated(false);
    // Evaluating settings() here creates the model and runs its load() before the connection
    // exists. A change signalled during that load is therefore not heard, and the direct call that
    // follows applies the loaded theme.
    connect(&settings(), &SettingsProvider::changed, this, &OrvelApp::applyThemeMode);
    applyThemeMode();
    // A deletion the user could still undo is meant all the same: it goes out before the end.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_todos)
                UndoQueue::of(*m_todos).flushAndWait(quitFlushBound);
        });
    }
}

OrvelApp::~OrvelApp()
{
    // Covers an end without aboutToQuit, for instance when the event loop never ran. The flush
    // needs the task model, so it comes before any member is destroyed.
    if (m_todos)
        UndoQueue::of(*m_todos).flushAndWait(quitFlushBound);
    // Screens go before the models they read.
    m_window.reset();
}

AuthProvider& OrvelApp::auth()
{
    if (!m_auth) {
        m_auth = std::make_unique<AuthProvider>(m_api);
        m_auth->setCache(m_sources.cache);
        connect(m_auth.get(), &AuthProvider::changed, this, [this] {
            // Signed out is an empty account, so signing in, signing out and switching users all
            // count as a change, while a repeated signal for the same user does not.
            const QString account = m_auth->user() ? m_auth->user()->email : QString();
            if (account != m_listsAccount && m_todos)
                m_todos->forgetVersions();
            // Recorded even while no task model exists, so one made later is compared with the
            // right account.
            m_listsAccount = account;
        });
        // Comes last, so that a change signalled during the session check finds the cache and the
        // handler in place.
        m_auth->bootstrap();
    }
    return *m_auth;
}

TodoProvider& OrvelApp::todos()
{
    if (!m_todos) {
        m_todos = std::make_unique<TodoProvider>(m_api);
        m_todos->setCache(m_sources.cache);
    }
    return *m_todos;
}

SettingsProvider& OrvelApp::settings()
{
    if (!m_settings) {
        m_settings = std::make_unique<SettingsProvider>(
            m_sources.settings ? *m_sources.settings : SettingsService::instance(),
            m_sources.widget ? *m_sources.widget : WidgetService::instance());
        m_settings->load();
    }
    return *m_settings;
}

QMainWindow& OrvelApp::window()
{
    if (!m_window) {
        m_window = std::make_unique<QMainWindow>();
        m_window->setWindowTitle(QStringLiteral("orvel"));
        m_window->setWindowIcon(QIcon(QPixmap::fromImage(renderBrandMark(256))));
        m_window->setMinimumSize(360, 520);
        m_window->resize(1180, 780);
        // Building the context creates whichever models are still missing, so the session check
        // has been started before the gate is constructed.
        m_gate = new AuthGate(makeAppContext(&auth(), &todos(), &settings(), &m_api), m_sources.notifications);
        m_pages = new PageStack(m_gate);
        m_window->setCentralWidget(m_pages);
        connect(m_gate, &AuthGate::pageChanged, this, &OrvelApp::deliverOpenTask);
    }
    return *m_window;
}

PageStack* OrvelApp::pages()
{
    // Called for its side effect: m_pages and m_gate are null until the window has been built.
    static_cast<void>(window());
    return m_pages;
}

AuthGate* OrvelApp::gate()
{
    static_cast<void>(window());
    return m_gate;
}

void OrvelApp::show()
{
    window().show();
    gate()->setFocus();
    m_themes->setAnimated(true);
}

void OrvelApp::openTask(std::optional<std::int64_t> id)
{
    // A plain show() leaves a minimised window minimised, hence showNormal() first.
    QMainWindow& shown = window();
    if (shown.isMinimized())
        shown.showNormal();
    shown.show();
    shown.raise();
    shown.activateWindow();
    if (id) {
        // A newer request replaces one still waiting; a call without an id leaves the waiting one
        // alone.
        m_openTask = id;
        deliverOpenTask();
    }
}

void OrvelApp::deliverOpenTask()
{
    if (!m_openTask)
        return;
    // The cast gives null for no screen or any other screen. The id is then kept, and the next
    // pageChanged tries again.
    auto* list = qobject_cast<TodoListScreen*>(gate()->currentScreen());
    if (!list)
        return;
    list->openTask(*m_openTask);
    // Cleared once delivered, or every later page change would open the same task again.
    m_openTask.reset();
}

ThemeMode themeModeFor(AppThemeChoice choice)
{
    switch (choice) {
    case AppThemeChoice::light:
        return ThemeMode::light;
    case AppThemeChoice::dark:
        return ThemeMode::dark;
    case AppThemeChoice::system:
        break;
    }
    // Reached by system, and by any value outside the enumeration.
    return ThemeMode::system;
}

void OrvelApp::applyThemeMode()
{
    // Runs on every settings change, not just a change of theme.
    m_themes->setMode(themeModeFor(settings().appTheme()));
}

} // namespace orvel
