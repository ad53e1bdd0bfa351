// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace orvel {

// The window's stack of whole pages. The root page stays at the bottom for the life of the
// stack; pages pushed on top (signup, settings) cover it and stay there whatever the root
// does beneath them, until they are popped. Pages below the top keep their state.
class PageStack : public QWidget {
    Q_OBJECT

public:
    explicit PageStack(QWidget* root, QWidget* parent = nullptr);
    ~PageStack() override;

    // The nearest stack that holds widget; for a widget outside any stack (the window, a sheet
    // over it) the stack of its window; nullptr when there is none.
    [[nodiscard]] static PageStack* of(const QWidget* widget);

    // Takes ownership and shows page on top with a short slide.
    void push(QWidget* page);
    // Removes and deletes the top page; the root is never popped. Escape pops too.
    void pop();

    [[nodiscard]] QWidget* root() const;
    [[nodiscard]] QWidget* top() const;
    [[nodiscard]] qsizetype depth() const { return m_pages.size(); }

Q_SIGNALS:
    void topChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void slide(QWidget* page, bool entering);

    QList<QPointer<QWidget>> m_pages;
};

} // namespace orvel
