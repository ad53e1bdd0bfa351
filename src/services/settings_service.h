// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/schedule/week_scheduler.h"
#include "platform/shared_store.h"
#include "services/settings_types.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvel {

// The device-local settings, one key each in the shared store, where the desktop widget
// reads its own look from too. Nothing here ever throws: a failed read logs
// "Could not read setting <key>: <error>" and yields the default, a failed write logs
// "Could not save setting <key>: <error>" and is forgotten.
class SettingsService {
public:
    // Stored keys.
    static inline const QString appThemeKey = QStringLiteral("app_theme");
    static inline const QString widgetThemeKey = QStringLiteral("widget_theme");
    static inline const QString widgetSortKey = QStringLiteral("widget_sort");
    static inline const QString widgetOpacityKey = QStringLiteral("widget_opacity");
    static inline const QString defaultViewKey = QStringLiteral("default_view");
    static inline const QString nowNotificationKey = QStringLiteral("now_notification");
    static inline const QString collapsedGroupsKey = QStringLiteral("collapsed_groups");
    static inline const QString workingHoursKey = QStringLiteral("working_hours"); // "HH:MM-HH:MM"
    static inline const QString planGapKey = QStringLiteral("plan_gap");           // minutes

    static constexpr int defaultWidgetOpacity = 100;
    static constexpr int maxPlanGap = 240;

    explicit SettingsService(SharedStore& store);

    // The process-wide instance over the shared SQLite store, created on first use.
    [[nodiscard]] static SettingsService& instance();

    [[nodiscard]] SharedStore& store() const { return m_store; }

    QCoro::Task<AppThemeChoice> appTheme();
    QCoro::Task<AppThemeChoice> widgetTheme();
    QCoro::Task<WidgetSort> widgetSort();
    // Per cent, 100 when never set.
    QCoro::Task<int> widgetOpacity();
    QCoro::Task<ViewChoice> defaultView();
    // Whether the ongoing "now" notice is kept; false when never set. Nothing here writes it.
    QCoro::Task<bool> nowNotice();
    // The folded groups of the group tree, in stored order.
    QCoro::Task<QList<std::int64_t>> collapsedGroups();
    // The hours "Plan week" places work in; 09:00 to 17:00 when never set or unreadable.
    QCoro::Task<WorkingHours> workingHours();
    // The minutes "Plan week" keeps between blocks, 0 to maxPlanGap; 0 when never set.
    QCoro::Task<int> planGap();

    QCoro::Task<> setAppTheme(AppThemeChoice choice);
    QCoro::Task<> setWidgetTheme(AppThemeChoice choice);
    QCoro::Task<> setWidgetSort(WidgetSort sort);
    // Stores the value clamped to 0..100.
    QCoro::Task<> setWidgetOpacity(int percent);
    QCoro::Task<> setDefaultView(ViewChoice view);
    QCoro::Task<> setCollapsedGroups(QList<std::int64_t> ids);
    // An empty span is not stored.
    QCoro::Task<> setWorkingHours(WorkingHours hours);
    // Stores the value clamped to 0..maxPlanGap.
    QCoro::Task<> setPlanGap(int minutes);

    // The text form of "collapsed_groups": decimal ids joined by "," without spaces. Reading
    // drops pieces that are not numbers and repeated ids.
    [[nodiscard]] static QList<std::int64_t> parseCollapsedGroups(const std::optional<QString>& text);
    [[nodiscard]] static QString formatCollapsedGroups(const QList<std::int64_t>& ids);
    [[nodiscard]] static int clampOpacity(int percent);

private:
    // The stored value, or absent when missing or unreadable (logged).
    std::optional<StoreValue> _read(const QString& key);
    // Stores the value; a failure is logged and dropped.
    void _write(const QString& key, const StoreValue& value);

    std::optional<QString> readText(const QString& key);

    SharedStore& m_store;
};

} // namespace orvel
