// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QTimer;

namespace orvel {

class SharedStore;

// The feed as the desktop widget draws it, read from the shared store's widget keys.
struct WidgetFeed {
    struct Item {
        QString title;
        QString subtitle;
        std::int64_t id = -1; // -1: a task the user may only see
        int priority = 0;
    };
    struct Page {
        QString name;
        QList<Item> items;
    };
    QList<Page> pages;
    bool dark = false;
    int opacity = 100; // percent of the background that is drawn

    // Reads the keys written by the widget feed; missing keys read as an empty feed. systemDark
    // decides the "system" widget theme.
    [[nodiscard]] static WidgetFeed read(SharedStore& store, bool systemDark);
};

// The desktop widget's face: the page name between arrows that page round, up to four tasks
// (tick circle, title, subtitle, priority colour), "No open tasks" when empty. Redraws from
// the store whenever it asks for a redraw; it never asks the service itself.
class DesktopWidgetView : public QWidget {
public:
    explicit DesktopWidgetView(SharedStore& store, QWidget* parent = nullptr);

    // The circle of an editable task; a read-only one (-1) does nothing. The row shows done
    // with "Undo" on the card for undoMs first; the tick goes out when that time is up (the
    // program sends a waiting one when it quits), and Undo takes it back before anything was
    // sent.
    std::function<void(std::int64_t id)> onToggle;
    static constexpr int undoMs = 5000;
    // Another wait than undoMs, for tests.
    void setUndoTime(int ms);
    // A click on a task's text.
    std::function<void(std::int64_t id)> onOpen;
    // A press on the card's background or title dragged past the drag distance: the window
    // hands the move to the window manager. A press on a control never moves the window.
    std::function<void()> onStartMove;

    // What lies under a point of the face.
    enum class Part { background, title, previousArrow, nextArrow, circle, row, undo };
    [[nodiscard]] Part partAt(QPoint at) const;

    void reload();
    void showPage(int page);
    void nextPage() { showPage(m_page + 1); }
    void previousPage() { showPage(m_page - 1); }
    [[nodiscard]] int page() const { return m_page; }
    [[nodiscard]] const WidgetFeed& feed() const { return m_feed; }

    // Where each part sits at the current size; for clicks and for tests.
    [[nodiscard]] QRect previousArrowRect() const;
    [[nodiscard]] QRect nextArrowRect() const;
    [[nodiscard]] QRect rowRect(int row) const;
    [[nodiscard]] QRect circleRect(int row) const;
    // "Undo" at the end of the ticked row while the tick waits; empty otherwise.
    [[nodiscard]] QRect undoRect() const;
    // The task ticked and waiting to go out, if any.
    [[nodiscard]] std::optional<std::int64_t> pendingTick() const { return m_tick; }
    // Ticks the task as its circle does.
    void tick(std::int64_t id);
    // Sends a waiting tick now.
    void sendTick();
    void undoTick();
    // How many times the face was drawn from the store.
    [[nodiscard]] int reloads() const { return m_reloads; }

    [[nodiscard]] QSize sizeHint() const override { return {320, 260}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    SharedStore& m_store;
    WidgetFeed m_feed;
    int m_page = 0;
    int m_reloads = 0;
    // The left press under way: where it went down, whether it may move the window, and
    // whether it has (the release is then no click).
    std::optional<QPoint> m_pressAt;
    bool m_pressMoves = false;
    bool m_moved = false;
    std::optional<std::int64_t> m_tick;
    QTimer* m_tickTimer;
};

} // namespace orvel
