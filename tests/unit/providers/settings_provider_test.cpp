// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_shared_store.h"
#include "providers/settings_provider.h"
#include "services/settings_service.h"
#include "services/widget_service.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Members are built in declaration order and each takes references to earlier ones, so the store
// must stay first and the provider last.
struct Fixture {
    MemorySharedStore store;
    SettingsService settings{store};
    // The widget gets its current day from this function, so the results don't depend on the day
    // the tests run.
    WidgetService widget{store, settings, [] { return QDate(2025, 3, 4); }};
    SettingsProvider provider{settings, widget};
};

Todo openTask(std::int64_t id, int priority, std::optional<QDate> due)
{
    Todo todo;
    todo.id = id;
    todo.title = QStringLiteral("T%1").arg(id);
    todo.priority = priority;
    todo.dueDate = due;
    return todo;
}

} // namespace

TEST(SettingsProvider, LoadReadsEverySettingAndNotifiesOnceWithoutStoring)
{
    Fixture f;
    f.store.write(QStringLiteral("app_theme"), QStringLiteral("dark"));
    f.store.write(QStringLiteral("widget_theme"), QStringLiteral("light"));
    f.store.write(QStringLiteral("widget_sort"), QStringLiteral("none"));
    f.store.write(QStringLiteral("widget_opacity"), qint64(35));
    f.store.write(QStringLiteral("default_view"), QStringLiteral("week"));
    // The seeding writes above are logged too; without this the check for an empty write log at
    // the end would fail.
    f.store.clearLog();
    QSignalSpy changed(&f.provider, &SettingsProvider::changed);

    test::awaitTask(f.provider.load());

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.provider.appTheme(), AppThemeChoice::dark);
    EXPECT_EQ(f.provider.widgetTheme(), AppThemeChoice::light);
    EXPECT_EQ(f.provider.widgetSort(), WidgetSort::none);
    EXPECT_EQ(f.provider.widgetOpacity(), 35);
    EXPECT_EQ(f.provider.defaultView(), ViewChoice::week);
    EXPECT_TRUE(f.store.writtenKeys().isEmpty());
}

TEST(SettingsProvider, SettersNotifyBeforeStoringAndOnlyWidgetSettingsRedraw)
{
    struct Case {
        const char* key;
        std::function<QCoro::Task<>(SettingsProvider&)> set;
        QString stored;
        bool redraws;
    };
    const Case cases[] = {
        {"app_theme", [](SettingsProvider& p) { return p.setAppTheme(AppThemeChoice::light); },
         QStringLiteral("light"), false},
        {"widget_theme", [](SettingsProvider& p) { return p.setWidgetTheme(AppThemeChoice::dark); },
         QStringLiteral("dark"), true},
        {"widget_sort", [](SettingsProvider& p) { return p.setWidgetSort(WidgetSort::deadline); },
         QStringLiteral("deadline"), true},
        {"default_view", [](SettingsProvider& p) { return p.setDefaultView(ViewChoice::day); },
         QStringLiteral("day"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Fixture f;
        const QString key = QString::fromLatin1(c.key);
        // Starts with a value on purpose: if the signal never comes, the placeholder stays and the
        // check for an empty optional fails.
        std::optional<StoreValue> storedAtNotice = StoreValue(QStringLiteral("<not notified>"));
        // Reads the store at the moment of the signal. The key is absent from the fresh store, so
        // an empty result means the notice came before the write. Each notice overwrites the
        // reading, so a second one after the write would fail the test as well.
        QObject::connect(&f.provider, &SettingsProvider::changed, &f.provider,
                         [&] { storedAtNotice = f.store.read(key); });

        test::awaitTask(c.set(f.provider));

        EXPECT_FALSE(storedAtNotice.has_value());
        EXPECT_EQ(f.store.readText(key), c.stored);
        EXPECT_EQ(f.store.redrawCount(), c.redraws ? 1 : 0);
    }
}

TEST(SettingsProvider, NewSortRedrawsTheWidgetFromItsLastList)
{
    Fixture f;
    // Under the initial sort task 1 comes first, although only task 2 has a due date. That makes
    // the deadline sort visible as a swap of the first item.
    test::awaitTask(f.widget.update({openTask(1, 3, std::nullopt), openTask(2, 1, QDate(2025, 3, 4))}));
    EXPECT_EQ(f.store.readInteger(QStringLiteral("group_0_item_0_id")), qint64(1));

    // No list is passed here, so the new order can only come from the tasks the widget kept from
    // its last update.
    test::awaitTask(f.provider.setWidgetSort(WidgetSort::deadline));

    EXPECT_EQ(f.store.readInteger(QStringLiteral("group_0_item_0_id")), qint64(2));
}

TEST(SettingsProvider, PreviewedOpacityIsNotKeptButCommittedOpacityIs)
{
    Fixture f;
    f.store.write(QStringLiteral("widget_opacity"), qint64(80));
    test::awaitTask(f.provider.load());
    QSignalSpy changed(&f.provider, &SettingsProvider::changed);

    f.provider.previewWidgetOpacity(40);
    EXPECT_EQ(f.provider.widgetOpacity(), 40);
    EXPECT_EQ(changed.count(), 1);
    // A preview changes memory and signals, but the store keeps 80 and the widget isn't redrawn.
    EXPECT_EQ(f.store.readInteger(QStringLiteral("widget_opacity")), qint64(80));
    EXPECT_EQ(f.store.redrawCount(), 0);

    // A second provider over the same store stands for the next start of the app: it reads the
    // stored 80, not the previewed 40.
    SettingsProvider nextStart(f.settings, f.widget);
    test::awaitTask(nextStart.load());
    EXPECT_EQ(nextStart.widgetOpacity(), 80);

    // 140 lies above the range and is cut to 100 before it is both held and stored.
    test::awaitTask(f.provider.commitWidgetOpacity(140));
    EXPECT_EQ(f.provider.widgetOpacity(), 100);
    EXPECT_EQ(f.store.readInteger(QStringLiteral("widget_opacity")), qint64(100));
    // The preview left the count at 0, so this one redraw belongs to the commit.
    EXPECT_EQ(f.store.redrawCount(), 1);
}

TEST(SettingsProvider, FailingStoreKeepsTheChangeInMemoryAndLogs)
{
    Fixture f;
    // The text given here is the reason that ends the expected log line, after the name of the
    // key.
    f.store.setFailing(true, QStringLiteral("no store"));
    test::LogCapture log;

    test::awaitTask(f.provider.setAppTheme(AppThemeChoice::dark));

    // A failed write does not roll the choice back; it stays in force for as long as this provider
    // lives.
    EXPECT_EQ(f.provider.appTheme(), AppThemeChoice::dark);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Could not save setting app_theme: no store")});
}
