// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"
#include "platform/shared_store.h"
#include "services/settings_types.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace orvel {

class SecureStore;
class SettingsService;

// Feeds the desktop widget: writes the open tasks, page by page, into the shared store under
// fixed keys and asks the widget to redraw. The pages are "All", one per group (in the order
// of each group's first task) and "Ungrouped", at most 8, each with at most 4 tasks. Every
// update writes all 146 keys it owns, blank values in unused slots. Nothing here throws: a
// failed update logs "Widget update skipped: <error>" and keeps the keys written before it.
class WidgetService {
public:
    using Today = std::function<QDate()>;

    static constexpr int pageSlots = 8;
    static constexpr int itemSlots = 4;
    static constexpr int keyCount = 2 + pageSlots * (2 + itemSlots * 4);

    // A page of the widget.
    struct _Page {
        QString name;
        QList<Todo> todos;

        bool operator==(const _Page&) const = default;
    };

    // today gives the current local date for the subtitles; the system date when empty.
    WidgetService(SharedStore& store, SettingsService& settings, Today today = {});

    // The process-wide instance over the shared store and the shared settings.
    [[nodiscard]] static WidgetService& instance();

    // Keeps todos as the last list, then writes the widget's keys from its open tasks,
    // sorted by the "widget_sort" setting, and requests a redraw.
    QCoro::Task<> update(QList<Todo> todos);
    // Updates again with the last list, e.g. after the widget's sort or look changed.
    QCoro::Task<> refresh();

    [[nodiscard]] const QList<Todo>& lastList() const { return m_last; }

    // The widget's tick-off links carry a random token of the current widget session, kept in
    // the shared store (a file only its owner reads), so that a link made anywhere else (a web
    // page, a document) cannot complete a task.
    static constexpr const char* linkTokenKey = "widget_link_token";
    // Begins a new session: a fresh token, after which links of earlier sessions do nothing.
    // Returns it; empty when the store cannot be written.
    QString startLinkSession();
    // The tick-off link for task id with this session's token (a session begins when none has).
    [[nodiscard]] QString toggleLink(std::int64_t id);
    // Whether token is this session's. Never true for an empty token or when none is kept.
    [[nodiscard]] bool isLinkToken(const QString& token);

    // The pieces, pure.
    [[nodiscard]] static QList<Todo> _sort(QList<Todo> open, WidgetSort sort);
    [[nodiscard]] static QList<_Page> _pages(const QList<Todo>& sorted);
    [[nodiscard]] static QString _subtitle(const Todo& todo, QDate today);
    // Every key with its value, in the order they are written.
    [[nodiscard]] static QList<std::pair<QString, StoreValue>> entries(const QList<Todo>& todos, WidgetSort sort,
                                                                       QDate today);

private:
    SharedStore& m_store;
    SettingsService& m_settings;
    Today m_today;
    QList<Todo> m_last;
};

// The widget's tick-off link, "<scheme>://toggle?id=N&token=T": completes task N at the
// service with a client of its own (tokens from the secure store) and rewrites the widget from
// a fresh list of all tasks. Any other link, a missing or negative id, or no stored session
// does nothing. A link whose token is not the widget session's does nothing but log "Widget
// toggle refused: the link did not come from the widget". It never touches a running
// application's task store and never throws: a failure logs "Widget toggle failed: <error>".
QCoro::Task<> widgetInteractionCallback(std::optional<QUrl> link);
// The same over the given token store, widget feed and service origin (apiBase, e.g.
// http://127.0.0.1:8000; AppConfig::apiBase() when empty).
QCoro::Task<> widgetInteractionCallback(std::optional<QUrl> link, SecureStore& secrets, WidgetService& widget,
                                        QString apiBase = {});

} // namespace orvel
