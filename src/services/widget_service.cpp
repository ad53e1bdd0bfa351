// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "services/widget_service.h"

#include "config/app_config.h"
#include "models/iso_time.h"
#include "platform/date_format.h"
#include "platform/file_secure_store.h"
#include "platform/token_store.h"
#include "platform/sqlite_shared_store.h"
#include "services/api_client.h"
#include "services/error_text.h"
#include "services/settings_service.h"
#include "services/todo_service.h"

#include <QDebug>
#include <QHash>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QStringList>
#include <QUrlQuery>

#include <algorithm>
#include <optional>

namespace orvel {

namespace {

// A task's place in time for sorting: its due moment, else its due day's local midnight.
std::optional<QDateTime> sortMoment(const Todo& todo)
{
    if (auto due = todo.dueAt()) {
        return due;
    }
    if (todo.dueDate) {
        return localDateTime(*todo.dueDate, QTime(0, 0));
    }
    return std::nullopt;
}

// Earlier moments first, tasks without one after all others; 0 when equal.
int compareMoments(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b)
{
    // Two real moments compare as instants; with at most one present, the answer rests on presence
    // alone, so a task without a moment sorts last whichever side it stands on.
    if (a && b) {
        return *a < *b ? -1 : (*b < *a ? 1 : 0);
    }
    if (a) {
        return -1;
    }
    return b ? 1 : 0;
}

// Names a page-level key: page 0 with "count" gives "group_0_count".
QString slotKey(int page, const char* field)
{
    return QStringLiteral("group_%1_%2").arg(page).arg(QLatin1String(field));
}

// Names a task-level key: page 0, item 1 with "title" gives "group_0_item_1_title". Both indexes
// count from 0.
QString itemKey(int page, int item, const char* field)
{
    return QStringLiteral("group_%1_item_%2_%3").arg(page).arg(item).arg(QLatin1String(field));
}

} // namespace

// Keeps the store and the settings by reference and owns neither, so both must outlive this object
// and every update still in flight.
WidgetService::WidgetService(SharedStore& store, SettingsService& settings, Today today)
    : m_store(store)
    , m_settings(settings)
    , m_today(std::move(today))
{
}

WidgetService& WidgetService::instance()
{
    static WidgetService service(SqliteSharedStore::shared(), SettingsService::instance());
    return service;
}

QList<Todo> WidgetService::_sort(QList<Todo> open, WidgetSort sort)
{
    // With no sort chosen, the caller's order passes through untouched, and that order then
    // decides which tasks fill the page slots.
    if (sort == WidgetSort::none) {
        return open;
    }
    // Each task's moment is worked out once rather than at every comparison.
    QList<std::pair<std::optional<QDateTime>, Todo>> keyed;
    keyed.reserve(open.size());
    for (Todo& todo : open) {
        // The move here is only a cast until the pair is built, and by then sortMoment has already
        // read the task.
        keyed.append({sortMoment(todo), std::move(todo)});
    }
    // A stable sort keeps tasks the comparator calls equal in their incoming order, so tied tasks
    // do not swap places between updates.
    std::stable_sort(keyed.begin(), keyed.end(), [sort](const auto& a, const auto& b) {
        const int byMoment = compareMoments(a.first, b.first);
        // Urgency puts the higher priority number first and uses the moment only to break ties: an
        // undated task of priority 3 precedes one of priority 2 due today. Under the other
        // ordering the dated task would come first.
        if (sort == WidgetSort::urgency) {
            if (a.second.priority != b.second.priority) {
                return a.second.priority > b.second.priority;
            }
            return byMoment < 0;
        }
        if (byMoment != 0) {
            return byMoment < 0;
        }
        // Two tasks at the same moment may stand either way; two undated ones go by priority.
        return !a.first && a.second.priority > b.second.priority;
    });
    QList<Todo> sorted;
    sorted.reserve(keyed.size());
    for (auto& entry : keyed) {
        sorted.append(std::move(entry.second));
    }
    return sorted;
}

// One pass over the sorted list builds all the pages, so every page inherits the sort order and a
// group's place follows from its first task.
QList<WidgetService::_Page> WidgetService::_pages(const QList<Todo>& sorted)
{
    QList<_Page> pages;
    pages.append(_Page{QStringLiteral("All"), sorted.mid(0, itemSlots)});

    // Maps each category to its index in pages, or to -1 when it got none. Indexes stay valid when
    // appending a page reallocates the list, which pointers to pages would not.
    QHash<std::int64_t, qsizetype> groupPage;
    QList<Todo> ungrouped;
    for (const Todo& todo : sorted) {
        if (!todo.category) {
            if (ungrouped.size() < itemSlots) {
                ungrouped.append(todo);
            }
            continue;
        }
        const auto found = groupPage.constFind(*todo.category);
        if (found != groupPage.constEnd()) {
            // Tasks past the fourth are dropped from the page, as are all tasks of a category
            // marked -1.
            if (*found >= 0 && pages[*found].todos.size() < itemSlots) {
                pages[*found].todos.append(todo);
            }
            continue;
        }
        // "All" already holds one slot, so at most seven groups get a page.
        if (pages.size() < pageSlots) {
            groupPage.insert(*todo.category, pages.size());
            pages.append(_Page{todo.categoryName.value_or(QStringLiteral("Group")), {todo}});
        } else {
            // Groups beyond the last page slot get no page.
            groupPage.insert(*todo.category, -1);
        }
    }
    // Ungrouped tasks come last and only if a slot is left: with seven groups the eight slots are
    // full, and those tasks can show up only under "All".
    if (pages.size() < pageSlots && !ungrouped.isEmpty()) {
        pages.append(_Page{QStringLiteral("Ungrouped"), ungrouped});
    }
    return pages;
}

QString WidgetService::_subtitle(const Todo& todo, QDate today)
{
    QStringList parts;
    // The group name stands in only when there is no due date; a dated task shows its day and,
    // where it has one, its time.
    if (!todo.dueDate) {
        if (todo.categoryName && !todo.categoryName->isEmpty()) {
            parts.append(*todo.categoryName);
        }
    } else {
        // Counts calendar days, not hours: with today at 2024-05-31, a due date of 2024-06-01
        // gives 1, "Tomorrow", and 2024-05-30 gives -1, "Overdue".
        const qint64 days = today.daysTo(*todo.dueDate);
        if (days < 0) {
            parts.append(QStringLiteral("Overdue"));
        } else if (days == 0) {
            parts.append(QStringLiteral("Today"));
        } else if (days == 1) {
            parts.append(QStringLiteral("Tomorrow"));
        } else {
            parts.append(formatDate(*todo.dueDate, u"MMM d"));
        }
        if (const auto time = todo.dueTimeLabel()) {
            parts.append(*time);
        }
    }
    if (parts.isEmpty()) {
        return QStringLiteral("No due date");
    }
    return parts.join(QStringLiteral(" · "));
}

QList<std::pair<QString, StoreValue>> WidgetService::entries(const QList<Todo>& todos, WidgetSort sort, QDate today)
{
    QList<Todo> open;
    for (const Todo& todo : todos) {
        if (!todo.completed) {
            open.append(todo);
        }
    }
    const QList<Todo> sorted = _sort(std::move(open), sort);
    const QList<_Page> pages = _pages(sorted);

    QList<std::pair<QString, StoreValue>> out;
    out.reserve(keyCount);
    // Counts every open task, including those no page has room for, whereas a page's own "count"
    // stops at 4. With 10 open tasks this is 10 while "All" reports 4.
    out.append({QStringLiteral("open_count"), qint64(sorted.size())});
    out.append({QStringLiteral("group_count"), qint64(pages.size())});
    // Walks all the slots rather than just the filled ones, so a page or task that has gone is
    // overwritten with blanks instead of lingering in the store. The total is 2 + 8 * (2 + 4 * 4)
    // = 146 entries.
    for (int i = 0; i < pageSlots; ++i) {
        const _Page* page = i < pages.size() ? &pages.at(i) : nullptr;
        out.append({slotKey(i, "name"), page ? page->name : QString()});
        out.append({slotKey(i, "count"), qint64(page ? page->todos.size() : 0)});
        for (int j = 0; j < itemSlots; ++j) {
            const Todo* todo = page && j < page->todos.size() ? &page->todos.at(j) : nullptr;
            out.append({itemKey(i, j, "title"), todo ? todo->title : QString()});
            out.append({itemKey(i, j, "sub"), todo ? _subtitle(*todo, today) : QString()});
            // A task the user may only see is written with -1, so its circle does nothing.
            out.append({itemKey(i, j, "id"), qint64(todo && todo->canEdit() ? todo->id : -1)});
            out.append({itemKey(i, j, "priority"), qint64(todo ? todo->priority : 0)});
        }
    }
    return out;
}

QCoro::Task<> WidgetService::update(QList<Todo> todos)
{
    // Stored before the first suspension and outside the try, so refresh() and lastList() see this
    // list even when writing it fails.
    m_last = todos;
    try {
        const WidgetSort sort = co_await m_settings.widgetSort();
        const QDate today = m_today ? m_today() : QDate::currentDate();
        // Only what differs is written, and the widget redraws only then: an unchanged list at
        // every poll must not rewrite the store (nor wake the widget) again and again.
        bool wrote = false;
        for (const auto& [key, value] : entries(todos, sort, today)) {
            // If a store call throws partway, the keys already written stay and the redraw is
            // skipped; the next update compares again and writes what still differs.
            if (m_store.read(key) == value)
                continue;
            m_store.write(key, value);
            wrote = true;
        }
        if (wrote)
            m_store.requestRedraw();
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Widget update skipped: ") + errorText(error);
    }
}

QCoro::Task<> WidgetService::refresh()
{
    // Passes a copy, since update() takes its list by value and assigns to m_last itself.
    co_await update(m_last);
}

QString WidgetService::startLinkSession()
{
    // Eight 32-bit words make 32 random bytes, which come out as 43 base64 characters once the
    // padding is dropped. The URL alphabet uses "-" and "_" in place of "+" and "/", so the token
    // needs no escaping in a link's query.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QString token = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toBase64(QByteArray::Base64UrlEncoding
                                                                                 | QByteArray::OmitTrailingEquals));
    try {
        m_store.write(QString::fromLatin1(linkTokenKey), token);
    } catch (const StoreError& error) {
        // The empty result tells the caller that no session began; isLinkToken() refuses an empty
        // token, so links built from it do nothing.
        qWarning().noquote() << QStringLiteral("Widget links unavailable: ") + error.message();
        return {};
    }
    return token;
}

QString WidgetService::toggleLink(std::int64_t id)
{
    std::optional<QString> token;
    try {
        token = m_store.readText(QString::fromLatin1(linkTokenKey));
    } catch (const StoreError&) {
        // A value of another type is no token: a new session replaces it.
    }
    // An existing token is reused, which keeps links handed out earlier in the session working;
    // starting a session on each call would cancel them.
    if (!token || token->isEmpty())
        token = startLinkSession();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), QString::number(id));
    query.addQueryItem(QStringLiteral("token"), *token);
    QUrl link(QStringLiteral("orvel://toggle"));
    link.setQuery(query);
    return link.toString(QUrl::FullyEncoded);
}

bool WidgetService::isLinkToken(const QString& token)
{
    std::optional<QString> kept;
    try {
        kept = m_store.readText(QString::fromLatin1(linkTokenKey));
    } catch (const StoreError&) {
        return false;
    }
    // Equal sizes are also what lets the loop below index both strings by the same i.
    if (!kept || kept->isEmpty() || token.size() != kept->size())
        return false;
    // Compared whole, so that the time taken tells nothing about how much of it matched.
    char16_t difference = 0;
    // Equal characters xor to 0, while "a" (0x61) against "c" (0x63) gives 2; or-ing keeps that
    // bit set through to the end.
    for (qsizetype i = 0; i < token.size(); ++i)
        difference |= char16_t(token.at(i).unicode() ^ kept->at(i).unicode());
    return difference == 0;
}

namespace {

// The id of a toggle link, or nothing when the link is no toggle link or its id is unusable.
std::optional<std::int64_t> toggledId(const std::optional<QUrl>& link)
{
    if (!link || link->host() != QLatin1String("toggle")) {
        return std::nullopt;
    }
    const QUrlQuery query(*link);
    if (!query.hasQueryItem(QStringLiteral("id"))) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 id = query.queryItemValue(QStringLiteral("id")).toLongLong(&ok, 10);
    // Text that is no decimal number, or one too large for 64 bits, clears ok. The negative check
    // drops the -1 that entries() writes for empty slots and view-only tasks.
    if (!ok || id < 0) {
        return std::nullopt;
    }
    return id;
}

} // namespace

QCoro::Task<> widgetInteractionCallback(std::optional<QUrl> link)
{
    // Lives in this coroutine's frame until the awaited call below ends, which keeps the store
    // behind the passed reference alive.
    TokenStore tokens;
    try {
        tokens = chooseTokenStore();
    } catch (const TokenFileError& error) {
        qWarning().noquote() << QStringLiteral("Widget toggle failed: ") + error.message();
        co_return;
    }
    co_await widgetInteractionCallback(std::move(link), *tokens.store, WidgetService::instance());
}

// Checks the link, then the token, then the stored session, and contacts the service only when all
// three hold. The secrets and widget references are used across suspensions, so both must live
// until the task finishes.
QCoro::Task<> widgetInteractionCallback(std::optional<QUrl> link, SecureStore& secrets, WidgetService& widget,
                                        QString apiBase)
{
    const std::optional<std::int64_t> id = toggledId(link);
    if (!id) {
        co_return;
    }
    if (!widget.isLinkToken(QUrlQuery(*link).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded))) {
        qWarning().noquote() << QStringLiteral("Widget toggle refused: the link did not come from the widget");
        co_return;
    }
    try {
        QNetworkAccessManager http;
        const QString base = apiBase.isEmpty() ? AppConfig::apiBase() : apiBase;
        ApiClient api(http, secrets, base);
        co_await api.loadTokens();
        // Without both tokens nobody is signed in, so this ends quietly before the task is
        // changed.
        if (!api.accessToken() || !api.refreshToken()) {
            co_return;
        }
        TodoService todos(api);
        TodoChanges done;
        // The only field set, so the request leaves the task's other fields alone.
        done.completed = true;
        co_await todos.updateTodo(*id, done);
        // Fetched after the change has been accepted, so the list already shows the task as
        // completed and entries() leaves it out.
        QList<Todo> all = co_await todos.fetchTodos();
        co_await widget.update(std::move(all));
    } catch (const std::exception& error) {
        qWarning().noquote() << QStringLiteral("Widget toggle failed: ") + errorText(error);
    }
}

} // namespace orvel
