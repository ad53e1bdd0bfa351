// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/sharing_info.h"
#include "widgets/app_context.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace orvel {

class Button;
class EmptyState;
class ScrollColumn;
class SegmentedControl;
class ShareService;
class TextField;
class TopBar;

// The page on which the owner of a group or a task decides who else sees it: a public link
// and the people with access. Exactly one of the ids is given. Every change goes to the
// service first; the page then reloads, and so does the task store.
class ShareScreen : public QWidget {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    ShareScreen(AppContext app, QString title, std::optional<std::int64_t> groupId,
                std::optional<std::int64_t> taskId, QWidget* parent = nullptr);
    ~ShareScreen() override;

    // What "last opened" ages are measured against; the system clock by default.
    void setClock(Clock clock);

    [[nodiscard]] bool loading() const { return m_loading; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] const std::optional<QString>& error() const { return m_error; }
    [[nodiscard]] const std::optional<SharingInfo>& info() const { return m_info; }
    [[nodiscard]] bool isList() const { return m_groupId.has_value(); }

    // Loads again, as pull-to-refresh and "Try again" do.
    void reload();
    // Leaves the page, as the back button does.
    void goBack();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How a change ended: never started because another one ran, refused, or done.
    enum class Outcome { dropped, failed, done };
    using Action = std::function<QCoro::Task<>(ShareService&)>;

    QCoro::Task<> _load();
    QCoro::Task<Outcome> _run(Action action, std::optional<QString> done = std::nullopt);
    QCoro::Task<> _submit();
    void _ask(const QString& title, const QString& body, const QString& confirm, Action action, const QString& done);
    void _toast(const QString& text);
    void _copy(const QString& text, const QString& word = QStringLiteral("Link"));

    void start(Action action, std::optional<QString> done = std::nullopt);
    void showState();
    void rebuildCards();
    void applyBusy();
    [[nodiscard]] QWidget* buildLinkCard();
    [[nodiscard]] QWidget* buildPeopleCard();
    [[nodiscard]] QWidget* buildPersonRow(const Share& share);
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] std::shared_ptr<ShareService> service();

    AppContext m_app;
    QString m_title;
    std::optional<std::int64_t> m_groupId;
    std::optional<std::int64_t> m_taskId;
    Clock m_clock;

    std::shared_ptr<ShareService> m_service;
    std::optional<SharingInfo> m_info;
    bool m_loading = true;
    bool m_busy = false;
    std::optional<QString> m_error;
    int m_pull = 0;

    TopBar* m_bar;
    QStackedWidget* m_body;
    EmptyState* m_errorPanel;
    ScrollColumn* m_scroll;
    // The invite row outlives every reload: its text and access choice last as long as the page.
    QWidget* m_inviteRow;
    TextField* m_inviteField;
    SegmentedControl* m_inviteAccess;
    Button* m_inviteButton;
    // The controls that start a change; disabled while one runs.
    QList<QPointer<QWidget>> m_changers;
};

} // namespace orvel
