// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;
class QVariantAnimation;

namespace orvel {

// The surface card that an overlay slides in: rounded corners of its own choosing, a hairline
// border and, for sheets, a drag handle at the top.
class OverlayPanel : public QWidget {
    Q_OBJECT
public:
    explicit OverlayPanel(QWidget* parent = nullptr);

    void setRadii(qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft);
    void setHandleVisible(bool visible);
    [[nodiscard]] bool handleVisible() const { return m_handle; }
    [[nodiscard]] QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
    qreal m_radii[4] = {16, 16, 16, 16};
    bool m_handle = false;
};

// A modal layer inside the window: it covers the window's central widget with a dimmed scrim
// and slides a panel in. Esc and a click on the scrim dismiss it; Tab stays inside the panel.
// It is a child widget, never a window of its own, and deletes itself once dismissed.
class Overlay : public QWidget {
    Q_OBJECT
public:
    // anywhere is any widget of the window; the overlay attaches to hostFor(anywhere).
    explicit Overlay(QWidget* anywhere);

    // The window's central widget when the window is a QMainWindow, else the window itself.
    [[nodiscard]] static QWidget* hostFor(QWidget* anywhere);

    void open();
    void dismiss();
    [[nodiscard]] bool isOpen() const { return m_state == State::opening || m_state == State::open; }
    [[nodiscard]] bool isDismissing() const { return m_state == State::closing; }

    // Closes the way the user does (Esc, a click on the scrim, dragging a sheet down): asks the
    // close guard first, and stays open when it says no. Says whether the overlay is closing.
    bool requestDismiss();
    // Asked before the user closes the overlay, e.g. to confirm that edits may be dropped;
    // dismiss() itself never asks.
    void setCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }

    void setDeleteOnDismiss(bool on) { m_deleteOnDismiss = on; }
    void setDismissOnScrimClick(bool on) { m_scrimDismisses = on; }
    [[nodiscard]] OverlayPanel* panel() const { return m_panel; }
    // What the panel holds; a new content replaces the old one, which is deleted.
    void setContent(QWidget* content);
    [[nodiscard]] QWidget* content() const { return m_content; }
    [[nodiscard]] QWidget* host() const { return m_host; }

Q_SIGNALS:
    void opened();
    // As the exit begins, whatever started it.
    void dismissing();
    // After the exit has finished; the overlay is hidden by then.
    void dismissed();

protected:
    // Where the panel stands when the entry has progressed to p (0 hidden, 1 in place).
    [[nodiscard]] virtual QRect panelRect(double p) const = 0;
    // The widget to focus on opening; the first focusable one in the panel by default.
    [[nodiscard]] virtual QWidget* initialFocus() const;
    [[nodiscard]] double progress() const { return m_progress; }
    void relayout();
    // Focusable widgets of the panel, in tab order.
    [[nodiscard]] QList<QWidget*> focusables() const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class State { idle, opening, open, closing, closed };

    void setProgress(double p);
    void finishOpening();
    void finishDismiss();

    QWidget* m_host;
    OverlayPanel* m_panel;
    QWidget* m_content = nullptr;
    QVariantAnimation* m_animation;
    QPointer<QWidget> m_restoreFocus;
    State m_state = State::idle;
    double m_progress = 0.0;
    bool m_deleteOnDismiss = true;
    bool m_scrimDismisses = true;
    std::function<bool()> m_closeGuard;
};

} // namespace orvel
