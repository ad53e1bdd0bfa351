// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "services/settings_service.h"

#include "platform/sqlite_shared_store.h"

#include <QDebug>

#include <algorithm>

namespace orvel {

// Translates typed settings to and from the values of a key-value store. Text settings are read
// through readText and numbers or flags straight from _read, and each getter replaces an absent or
// wrongly typed value with a default. Setters turn their argument into text or a qint64 and hand
// it to _write. The two helpers are where store exceptions are caught and logged, so new settings
// should go through them too. None of the coroutines awaits anything, so the store access is
// finished by the time the task is returned.
SettingsService::SettingsService(SharedStore& store)
    : m_store(store)
{
}

SettingsService& SettingsService::instance()
{
    // A function-local static is initialised once even when several threads arrive together. The
    // service keeps only a reference, so the store must outlive it.
    static SettingsService service(SqliteSharedStore::shared());
    return service;
}

std::optional<StoreValue> SettingsService::_read(const QString& key)
{
    try {
        return m_store.read(key);
    } catch (const std::exception& error) {
        // noquote keeps QDebug from wrapping the message in quotes and escaping characters in it.
        qWarning().noquote() << QStringLiteral("Could not read setting ") + key + QStringLiteral(": ")
                + QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

void SettingsService::_write(const QString& key, const StoreValue& value)
{
    try {
        m_store.write(key, value);
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Could not save setting ") + key + QStringLiteral(": ")
                + QString::fromUtf8(error.what());
    }
}

// A value of another type than the setting's counts as unreadable: the default applies.
std::optional<QString> SettingsService::readText(const QString& key)
{
    // An absent value gives a null pointer without calling std::get_if, which itself returns null
    // when another type is held, so one test covers both cases.
    const auto value = _read(key);
    if (const QString* text = value ? std::get_if<QString>(&*value) : nullptr) {
        return *text;
    }
    return std::nullopt;
}

QCoro::Task<AppThemeChoice> SettingsService::appTheme()
{
    co_return fromKey<AppThemeChoice>(readText(appThemeKey));
}

QCoro::Task<AppThemeChoice> SettingsService::widgetTheme()
{
    co_return fromKey<AppThemeChoice>(readText(widgetThemeKey));
}

QCoro::Task<WidgetSort> SettingsService::widgetSort()
{
    co_return fromKey<WidgetSort>(readText(widgetSortKey));
}

QCoro::Task<int> SettingsService::widgetOpacity()
{
    const auto value = _read(widgetOpacityKey);
    if (const qint64* percent = value ? std::get_if<qint64>(&*value) : nullptr) {
        // Clamping happens in 64 bits before the narrowing to int: a stored 5000000000 becomes 100
        // instead of being cut to unrelated low bits.
        co_return int(std::clamp<qint64>(*percent, 0, 100));
    }
    co_return defaultWidgetOpacity;
}

QCoro::Task<ViewChoice> SettingsService::defaultView()
{
    co_return fromKey<ViewChoice>(readText(defaultViewKey));
}

QCoro::Task<bool> SettingsService::nowNotice()
{
    const auto value = _read(nowNotificationKey);
    if (const bool* on = value ? std::get_if<bool>(&*value) : nullptr) {
        co_return *on;
    }
    co_return false;
}

QCoro::Task<QList<std::int64_t>> SettingsService::collapsedGroups()
{
    co_return parseCollapsedGroups(readText(collapsedGroupsKey));
}

QCoro::Task<> SettingsService::setAppTheme(AppThemeChoice choice)
{
    _write(appThemeKey, keyOf(choice));
    co_return;
}

QCoro::Task<> SettingsService::setWidgetTheme(AppThemeChoice choice)
{
    _write(widgetThemeKey, keyOf(choice));
    co_return;
}

QCoro::Task<> SettingsService::setWidgetSort(WidgetSort sort)
{
    _write(widgetSortKey, keyOf(sort));
    co_return;
}

QCoro::Task<> SettingsService::setWidgetOpacity(int percent)
{
    // The cast to qint64 must match the type widgetOpacity looks for; a value stored as another
    // type would read back as the default.
    _write(widgetOpacityKey, qint64(clampOpacity(percent)));
    co_return;
}

QCoro::Task<> SettingsService::setDefaultView(ViewChoice view)
{
    _write(defaultViewKey, keyOf(view));
    co_return;
}

QCoro::Task<WorkingHours> SettingsService::workingHours()
{
    const auto text = readText(workingHoursKey);
    // Two cases lead to the default hours: no stored text, and text that parseWorkingHours
    // rejects.
    co_return text ? parseWorkingHours(*text).value_or(WorkingHours{}) : WorkingHours{};
}

QCoro::Task<int> SettingsService::planGap()
{
    const auto value = _read(planGapKey);
    if (const qint64* minutes = value ? std::get_if<qint64>(&*value) : nullptr) {
        co_return int(std::clamp<qint64>(*minutes, 0, maxPlanGap));
    }
    co_return 0;
}

QCoro::Task<> SettingsService::setWorkingHours(WorkingHours hours)
{
    // Invalid hours leave the previously stored span in place rather than resetting it.
    if (hours.isValid())
        _write(workingHoursKey, workingHoursText(hours));
    co_return;
}

QCoro::Task<> SettingsService::setPlanGap(int minutes)
{
    _write(planGapKey, qint64(std::clamp(minutes, 0, maxPlanGap)));
    co_return;
}

QCoro::Task<> SettingsService::setCollapsedGroups(QList<std::int64_t> ids)
{
    _write(collapsedGroupsKey, formatCollapsedGroups(ids));
    co_return;
}

QList<std::int64_t> SettingsService::parseCollapsedGroups(const std::optional<QString>& text)
{
    QList<std::int64_t> ids;
    if (!text) {
        return ids;
    }
    // The pieces are views into *text, which outlives the loop. "3,x,7,3" gives 3 and 7: "x" fails
    // to parse and the second 3 is already listed. A number too large for 64 bits also clears ok
    // and is dropped, and an empty piece does the same, so text without ids yields an empty list.
    for (const QStringView piece : QStringView(*text).split(u',')) {
        bool ok = false;
        const qint64 id = piece.toLongLong(&ok, 10);
        if (ok && !ids.contains(id)) {
            ids.append(id);
        }
    }
    return ids;
}

QString SettingsService::formatCollapsedGroups(const QList<std::int64_t>& ids)
{
    QStringList pieces;
    pieces.reserve(ids.size());
    for (const std::int64_t id : ids) {
        pieces.append(QString::number(id));
    }
    return pieces.join(u',');
}

int SettingsService::clampOpacity(int percent)
{
    return std::clamp(percent, 0, 100);
}

} // namespace orvel
