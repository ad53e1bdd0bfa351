// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "services/settings_types.h"
#include "theme/theme_mode.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QMainWindow;

namespace orvel {

class ApiClient;
class AuthGate;
class AuthProvider;
class NotificationService;
class PageStack;
class SettingsProvider;
class SettingsService;
class SystemColourScheme;
class TaskCache;
class ThemeManager;
class TodoProvider;
class WidgetService;

// The theme mode the application frame applies for the chosen look.
[[nodiscard]] ThemeMode themeModeFor(AppThemeChoice choice);

// The root of the application: owns the three models for the life of the application, the
// theme, and the window whose first screen is the gate. Models are made on first use; the
// session check and the settings load start as soon as their model exists.
class OrvelApp : public QObject {
    Q_OBJECT

public:
    // Where the settings and the desktop's light-or-dark preference come from; the shared
    // instances by default, fakes in tests.
    struct Sources {
        SettingsService* settings = nullptr;
        WidgetService* widget = nullptr;
        NotificationService* notifications = nullptr;
        SystemColourScheme* systemScheme = nullptr;
        // The local copy of the account's lists for a start without the service; none by default.
        TaskCache* cache = nullptr;
    };

    explicit OrvelApp(ApiClient& api, QObject* parent = nullptr);
    OrvelApp(ApiClient& api, Sources sources, QObject* parent = nullptr);
    ~OrvelApp() override;

    [[nodiscard]] ApiClient& api() const { return m_api; }
    [[nodiscard]] AuthProvider& auth();
    [[nodiscard]] TodoProvider& todos();
    [[nodiscard]] SettingsProvider& settings();
    [[nodiscard]] ThemeManager& themes() const { return *m_themes; }

    // The window, built on first use with the gate as its first screen.
    [[nodiscard]] QMainWindow& window();
    [[nodiscard]] PageStack* pages();
    [[nodiscard]] AuthGate* gate();

    // Shows the window; theme changes from here on are animated.
    void show();

    // Brings the window to the front and, given a task, opens it as soon as the task list is up:
    // at once when it is, otherwise after the sign-in and the first load.
    void openTask(std::optional<std::int64_t> id);

private:
    void applyThemeMode();
    void deliverOpenTask();

    ApiClient& m_api;
    Sources m_sources;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<TodoProvider> m_todos;
    // Whose lists the task provider's tags name.
    QString m_listsAccount;
    std::unique_ptr<SettingsProvider> m_settings;
    ThemeManager* m_themes;
    std::unique_ptr<QMainWindow> m_window;
    QPointer<PageStack> m_pages;
    QPointer<AuthGate> m_gate;
    std::optional<std::int64_t> m_openTask;
};

} // namespace orvel
