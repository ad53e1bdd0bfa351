// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/page_stack.h"

#include "theme/motion.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QShortcut>
#include <QTimer>

namespace orvel {

PageStack::PageStack(QWidget* root, QWidget* parent)
    : QWidget(parent)
{
    root->setParent(this);
    root->setGeometry(rect());
    root->show();
    m_pages << root;
}

PageStack::~PageStack()
{
    // The pages, and popped ones still sliding out, die with the stack as its children,
    // after this part of it has gone: they must not call back into it.
    const QObjectList pages = children();
    for (QObject* page : pages)
        page->disconnect(this);
}

PageStack* PageStack::of(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<PageStack*>(w))
            return stack;
    }
    // Sheets, dialogs and the window itself sit above the stack, not in it: the window's own
    // stack is theirs.
    return widget->window()->findChild<PageStack*>();
}

QWidget* PageStack::root() const
{
    return m_pages.front();
}

QWidget* PageStack::top() const
{
    return m_pages.back();
}

void PageStack::push(QWidget* page)
{
    QWidget* below = top();
    page->setParent(this);
    page->setGeometry(rect());
    m_pages << page;
    // A page may also be deleted by its owner; it then simply leaves the stack.
    connect(page, &QObject::destroyed, this, [this, page] {
        const QWidget* before = top();
        m_pages.removeIf([page](const QPointer<QWidget>& entry) { return entry.isNull() || entry.data() == page; });
        if (top() != before) {
            top()->show();
            Q_EMIT topChanged();
        }
    });

    auto* escape = new QShortcut(QKeySequence::Cancel, page);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this, page] {
        if (top() == page)
            pop();
    });

    page->show();
    page->raise();
    page->setFocus();
    slide(page, true);
    // The page beneath is hidden once covered so that it takes no focus or clicks.
    if (below) {
        QPointer<QWidget> guard(below);
        auto hideBelow = [this, guard] {
            if (guard && guard != top())
                guard->hide();
        };
        if (motion::enabled())
            QTimer::singleShot(motion::overlay, this, hideBelow);
        else
            hideBelow();
    }
    Q_EMIT topChanged();
}

void PageStack::pop()
{
    if (m_pages.size() <= 1)
        return;
    QPointer<QWidget> page = m_pages.takeLast();
    QWidget* below = top();
    if (below) {
        below->setGeometry(rect());
        below->show();
        below->setFocus();
    }
    if (page) {
        page->setEnabled(false);
        if (motion::enabled())
            slide(page, false);
        else
            page->deleteLater();
    }
    Q_EMIT topChanged();
}

void PageStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const QPointer<QWidget>& page : std::as_const(m_pages)) {
        if (page)
            page->setGeometry(rect());
    }
}

void PageStack::slide(QWidget* page, bool entering)
{
    if (!motion::enabled())
        return;
    auto* fade = new QGraphicsOpacityEffect(page);
    page->setGraphicsEffect(fade);

    const QPoint away(width() / 8, 0);
    auto* group = new QParallelAnimationGroup(page);
    auto* move = new QPropertyAnimation(page, "pos", group);
    move->setDuration(motion::overlay);
    move->setStartValue(entering ? away : QPoint());
    move->setEndValue(entering ? QPoint() : away);
    move->setEasingCurve(entering ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    auto* opacity = new QPropertyAnimation(fade, "opacity", group);
    opacity->setDuration(motion::overlay);
    opacity->setStartValue(entering ? 0.0 : 1.0);
    opacity->setEndValue(entering ? 1.0 : 0.0);

    QPointer<QWidget> guard(page);
    connect(group, &QAbstractAnimation::finished, this, [guard, entering] {
        if (!guard)
            return;
        if (entering)
            guard->setGraphicsEffect(nullptr);
        else
            guard->deleteLater();
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace orvel
