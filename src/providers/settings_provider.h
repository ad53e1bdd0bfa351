// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/schedule/week_scheduler.h"
#include "services/settings_types.h"

#include <QCoro/QCoroTask>
#include <QObject>

namespace orvel {

class SettingsService;
class WidgetService;

// The local settings that screens show and change. Each setter changes its field, emits
// changed() at once and then stores the value; the store's failures are logged by
// SettingsService, and the value in memory stays changed for the run.
class SettingsProvider : public QObject {
    Q_OBJECT
public:
    explicit SettingsProvider(SettingsService& settings, WidgetService& widget, QObject* parent = nullptr);
    // Over the shared SettingsService and WidgetService instances.
    explicit SettingsProvider(QObject* parent = nullptr);

    [[nodiscard]] AppThemeChoice appTheme() const { return m_appTheme; }
    [[nodiscard]] AppThemeChoice widgetTheme() const { return m_widgetTheme; }
    [[nodiscard]] WidgetSort widgetSort() const { return m_widgetSort; }
    // Per cent, 0 to 100.
    [[nodiscard]] int widgetOpacity() const { return m_widgetOpacity; }
    [[nodiscard]] ViewChoice defaultView() const { return m_defaultView; }
    // Where and how densely "Plan week" places work.
    [[nodiscard]] WorkingHours workingHours() const { return m_workingHours; }
    [[nodiscard]] int planGap() const { return m_planGap; }

    // Reads every setting, then emits changed() once. Stores nothing.
    QCoro::Task<> load();
    QCoro::Task<> setAppTheme(AppThemeChoice choice);
    // These two also redraw the widget with its last task list.
    QCoro::Task<> setWidgetTheme(AppThemeChoice choice);
    QCoro::Task<> setWidgetSort(WidgetSort sort);
    // While the slider moves: changes the field only, nothing is stored or redrawn.
    void previewWidgetOpacity(int percent);
    // When the slider is let go: stores the value, then redraws the widget.
    QCoro::Task<> commitWidgetOpacity(int percent);
    QCoro::Task<> setDefaultView(ViewChoice view);
    // An empty span changes nothing.
    QCoro::Task<> setWorkingHours(WorkingHours hours);
    QCoro::Task<> setPlanGap(int minutes);

Q_SIGNALS:
    void changed();

private:
    SettingsService& m_settings;
    WidgetService& m_widget;
    AppThemeChoice m_appTheme = AppThemeChoice::system;
    AppThemeChoice m_widgetTheme = AppThemeChoice::system;
    WidgetSort m_widgetSort = WidgetSort::urgency;
    int m_widgetOpacity = 100;
    ViewChoice m_defaultView = ViewChoice::automatic;
    WorkingHours m_workingHours;
    int m_planGap = 0;
};

} // namespace orvel
