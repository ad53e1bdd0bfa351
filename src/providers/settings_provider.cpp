// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "providers/settings_provider.h"

#include "services/settings_service.h"
#include "services/widget_service.h"

#include <algorithm>

namespace orvel {

// Holds the settings in memory for the screens and passes each change on to the settings store.
// load() fills the fields one by one and signals once at the end. A setter writes its field and
// signals before it awaits the store, so a screen can show the new value while the write is still
// running. Changes to the widget's look then refresh the widget, and only after the store call has
// finished.
SettingsProvider::SettingsProvider(SettingsService& settings, WidgetService& widget, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_widget(widget)
{
}

SettingsProvider::SettingsProvider(QObject* parent)
    : SettingsProvider(SettingsService::instance(), WidgetService::instance(), parent)
{
}

QCoro::Task<> SettingsProvider::load()
{
    m_appTheme = co_await m_settings.appTheme();
    m_widgetTheme = co_await m_settings.widgetTheme();
    m_widgetSort = co_await m_settings.widgetSort();
    m_widgetOpacity = co_await m_settings.widgetOpacity();
    m_defaultView = co_await m_settings.defaultView();
    m_workingHours = co_await m_settings.workingHours();
    m_planGap = co_await m_settings.planGap();
    // Read with the others so that an unreadable store is logged for it too; only the
    // reminder scheduler uses its value.
    (void)co_await m_settings.nowNotice();
    Q_EMIT changed();
}

QCoro::Task<> SettingsProvider::setAppTheme(AppThemeChoice choice)
{
    m_appTheme = choice;
    Q_EMIT changed();
    co_await m_settings.setAppTheme(choice);
}

QCoro::Task<> SettingsProvider::setWidgetTheme(AppThemeChoice choice)
{
    m_widgetTheme = choice;
    Q_EMIT changed();
    co_await m_settings.setWidgetTheme(choice);
    co_await m_widget.refresh();
}

QCoro::Task<> SettingsProvider::setWidgetSort(WidgetSort sort)
{
    m_widgetSort = sort;
    Q_EMIT changed();
    co_await m_settings.setWidgetSort(sort);
    co_await m_widget.refresh();
}

void SettingsProvider::previewWidgetOpacity(int percent)
{
    // Limited here as well as in commitWidgetOpacity(), because screens read the field back while
    // nothing has been stored yet.
    m_widgetOpacity = SettingsService::clampOpacity(percent);
    Q_EMIT changed();
}

QCoro::Task<> SettingsProvider::commitWidgetOpacity(int percent)
{
    m_widgetOpacity = SettingsService::clampOpacity(percent);
    Q_EMIT changed();
    co_await m_settings.setWidgetOpacity(percent);
    co_await m_widget.refresh();
}

QCoro::Task<> SettingsProvider::setWorkingHours(WorkingHours hours)
{
    // An invalid span and the span already held both stop here, with no signal and no write.
    if (!hours.isValid() || hours == m_workingHours)
        co_return;
    m_workingHours = hours;
    Q_EMIT changed();
    co_await m_settings.setWorkingHours(hours);
}

QCoro::Task<> SettingsProvider::setPlanGap(int minutes)
{
    // Limited before the comparison, so that an out-of-range value can count as no change: with a
    // gap of 0 held, -5 becomes 0 and the call ends without a signal or a write.
    minutes = std::clamp(minutes, 0, SettingsService::maxPlanGap);
    if (minutes == m_planGap)
        co_return;
    m_planGap = minutes;
    Q_EMIT changed();
    co_await m_settings.setPlanGap(minutes);
}

QCoro::Task<> SettingsProvider::setDefaultView(ViewChoice view)
{
    m_defaultView = view;
    Q_EMIT changed();
    co_await m_settings.setDefaultView(view);
}

} // namespace orvel
