// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QTimer;
class QVariantAnimation;

namespace orvel {

class TextLabel;

// A short notice at the bottom of the window. Showing one first dismisses the one on screen;
// it hides itself after its time and may carry one action.
//
//     Toast::show(anyWidget, tr("Link copied."));
//     Toast::show(anyWidget, tr("Task deleted."), tr("Undo"), [this] { ... });
class Toast : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultDuration = 4000;

    static Toast* show(QWidget* anywhere, const QString& text, int durationMs = defaultDuration);
    static Toast* show(QWidget* anywhere, const QString& text, const QString& actionText,
                       std::function<void()> action, int durationMs = defaultDuration);
    // Dismisses the notice shown in the window, if any.
    static void dismissCurrent(QWidget* anywhere);
    [[nodiscard]] static Toast* current(QWidget* anywhere);

    void dismiss();
    [[nodiscard]] bool isDismissing() const { return m_dismissing; }
    [[nodiscard]] QString text() const;

Q_SIGNALS:
    void actionTriggered();
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Toast(QWidget* host, const QString& text, const QString& actionText, int durationMs);
    void place();
    void finish();

    QWidget* m_host;
    TextLabel* m_text;
    QTimer* m_timer;
    QVariantAnimation* m_animation;
    QGraphicsOpacityEffect* m_fade;
    double m_progress = 0.0;
    bool m_dismissing = false;
};

} // namespace orvel
