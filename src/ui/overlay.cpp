// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/overlay.h"

#include "theme/motion.h"
#include "theme/palette_context.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvel {
namespace {

// Runs a modal layer through its life: opening, open, closing and closed. A single progress value
// from 0 to 1 drives the panel's position, the scrim and the shadow, and the animation feeds it
// through setProgress. open() remembers the focused widget, and finishDismiss gives the focus
// back, emits dismissed and by default schedules the layer for deletion. User actions go through
// requestDismiss, which asks the guard, while dismiss() closes directly. With motion turned off,
// both directions finish within the call itself.
QPainterPath roundedPath(const QRectF& r, const qreal radii[4])
{
    const qreal tl = radii[0];
    const qreal tr = radii[1];
    const qreal br = radii[2];
    const qreal bl = radii[3];
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

// A widget counts as inside itself, and a null w gives false, so the result of
// QApplication::focusWidget() can be passed unchecked.
bool isInside(const QWidget* root, const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (w == root)
            return true;
    }
    return false;
}

} // namespace

OverlayPanel::OverlayPanel(QWidget* parent) : QWidget(parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    connect(&PaletteContext::instance(), &PaletteContext::changed, this,
            qOverload<>(&QWidget::update));
}

void OverlayPanel::setRadii(qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft)
{
    m_radii[0] = topLeft;
    m_radii[1] = topRight;
    m_radii[2] = bottomRight;
    m_radii[3] = bottomLeft;
    update();
}

void OverlayPanel::setHandleVisible(bool visible)
{
    m_handle = visible;
    update();
}

void OverlayPanel::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px border on whole pixels and keeps it inside the widget.
    const QPainterPath shape = roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radii);
    painter.fillPath(shape, p.surface);
    painter.setPen(QPen(lerpColour(p.border, p.surface, 0.2), 1));
    painter.drawPath(shape);
    if (m_handle) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(lerpColour(p.border, p.faint, 0.6));
        painter.drawRoundedRect(QRectF(width() / 2.0 - 18, 9, 36, 4), 2, 2);
    }
}

// hostFor runs twice because the base class needs its parent before m_host is initialised. The
// explicit hide() keeps the layer from appearing along with its host before open() is called.
Overlay::Overlay(QWidget* anywhere)
    : QWidget(hostFor(anywhere)),
      m_host(hostFor(anywhere)),
      m_panel(new OverlayPanel(this)),
      m_animation(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    hide();
    m_host->installEventFilter(this);
    m_animation->setDuration(motion::overlay);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toDouble()); });
    // stop() on a running animation does not emit finished, so turning round midway completes only
    // the newer direction. The state tells which one that was.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_state == State::opening)
            finishOpening();
        else if (m_state == State::closing)
            finishDismiss();
    });
    connect(&PaletteContext::instance(), &PaletteContext::changed, this,
            qOverload<>(&QWidget::update));
}

QWidget* Overlay::hostFor(QWidget* anywhere)
{
    QWidget* window = anywhere->window();
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->centralWidget())
        return main->centralWidget();
    return window;
}

void Overlay::open()
{
    if (isOpen())
        return;
    // This must be read before the layer takes the focus below, or the way back would be lost.
    m_restoreFocus = QApplication::focusWidget();
    m_state = State::opening;
    setGeometry(m_host->rect());
    raise();
    show();
    // Puts the panel at its starting position before the first frame is painted.
    setProgress(m_progress);
    if (QWidget* target = initialFocus())
        target->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
    if (!motion::enabled()) {
        setProgress(1.0);
        finishOpening();
        return;
    }
    m_animation->stop();
    m_animation->setDuration(motion::overlay);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // Starting from the current progress rather than 0 lets a layer reopened during its exit, say
    // at 0.4, carry on from there without a jump.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(1.0);
    m_animation->start();
}

void Overlay::dismiss()
{
    // A layer that was never opened is left alone too: it emits nothing and is not deleted here.
    if (m_state == State::closing || m_state == State::closed || m_state == State::idle)
        return;
    // The state changes before the signal goes out, so a handler that calls dismiss() again
    // returns at the check above.
    m_state = State::closing;
    Q_EMIT dismissing();
    if (!motion::enabled()) {
        setProgress(0.0);
        finishDismiss();
        return;
    }
    m_animation->stop();
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    m_animation->setDuration(static_cast<int>(motion::overlay * 0.8));
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(0.0);
    m_animation->start();
}

bool Overlay::requestDismiss()
{
    // This also returns false while an exit is already running, without asking the guard a second
    // time.
    if (!isOpen())
        return false;
    if (m_closeGuard && !m_closeGuard())
        return false;
    dismiss();
    return true;
}

void Overlay::finishOpening()
{
    m_state = State::open;
    Q_EMIT opened();
}

void Overlay::finishDismiss()
{
    m_state = State::closed;
    // Must be read before hide(), which takes the focus away from widgets inside. When the focus
    // was already elsewhere, it stays there.
    const bool hadFocus = isInside(this, QApplication::focusWidget());
    hide();
    if (hadFocus) {
        // The widget that had the focus before may sit in an overlay that closed meanwhile
        // (a question over a sheet that its answer closed): the focus then goes on to where
        // that overlay had found it.
        QPointer<QWidget> target = m_restoreFocus;
        // The walk ends at a visible widget, at one that has been deleted (the QPointer is then
        // null), at one outside another overlay, or after 8 hops, so overlays that point at each
        // other cannot loop for ever.
        for (int hop = 0; target && !target->isVisible() && hop < 8; ++hop) {
            Overlay* holder = nullptr;
            for (QWidget* w = target->parentWidget(); w && !holder; w = w->parentWidget())
                holder = qobject_cast<Overlay*>(w);
            if (!holder || holder == this)
                break;
            target = holder->m_restoreFocus;
        }
        if (target)
            target->setFocus(Qt::PopupFocusReason);
    }
    // deleteLater waits for the event loop, so handlers of dismissed can still use the overlay.
    Q_EMIT dismissed();
    if (m_deleteOnDismiss)
        deleteLater();
}

void Overlay::setProgress(double p)
{
    m_progress = p;
    relayout();
    update();
}

void Overlay::setContent(QWidget* content)
{
    // Pass a different widget from the current content, since the current one is scheduled for
    // deletion here.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    m_panel->column()->addWidget(content);
    relayout();
}

void Overlay::relayout()
{
    if (geometry() != m_host->rect())
        setGeometry(m_host->rect());
    // panelRect is pure virtual in this class, so the base constructor must not reach this call.
    m_panel->setGeometry(panelRect(m_progress));
}

QList<QWidget*> Overlay::focusables() const
{
    QList<QWidget*> found;
    // The focus chain is a ring through the whole window, so the walk stops on coming back to the
    // panel and skips widgets outside it.
    for (QWidget* w = m_panel->nextInFocusChain(); w && w != m_panel; w = w->nextInFocusChain()) {
        if (!isInside(m_panel, w))
            continue;
        // isVisibleTo asks about visibility relative to the panel, so it works even while the
        // overlay is hidden. A widget with a focus proxy is passed over, since its proxy takes the
        // focus and is listed itself if it qualifies.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(m_panel)
            && !w->focusProxy())
            found.append(w);
        if (found.size() > 500)
            break;
    }
    return found;
}

QWidget* Overlay::initialFocus() const
{
    const QList<QWidget*> candidates = focusables();
    return candidates.isEmpty() ? nullptr : candidates.first();
}

void Overlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At full progress and a darkness of 0 the alpha is 255 * 0.38, cut to 96; a darkness of 1
    // gives 147.
    const double scrim = (0.38 + 0.2 * PaletteContext::darkness()) * m_progress;
    painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(255 * scrim)));
    // A soft shadow under the panel: stacked, growing outlines of falling strength.
    const QRectF card = QRectF(m_panel->geometry());
    painter.setPen(Qt::NoPen);
    // Each outline has the same alpha, and the fall-off comes from the overlap. The widest reaches
    // 19.6 px beyond the card, and below a progress of 0.2 the alpha is cut to 0.
    for (int i = 1; i <= 14; ++i) {
        const qreal spread = i * 1.4;
        painter.setBrush(QColor(0, 0, 0, static_cast<int>(5 * m_progress)));
        painter.drawRoundedRect(card.adjusted(-spread, -spread + 3, spread, spread + 3), 16 + spread,
                                16 + spread);
    }
}

void Overlay::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (m_scrimDismisses && isOpen())
        requestDismiss();
}

void Overlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        requestDismiss();
        return;
    }
    // The layer is modal: keys meant for the page underneath stop here.
    event->accept();
}

bool Overlay::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden overlay can skip this because open() takes the host's size afresh.
    if (watched == m_host && event->type() == QEvent::Resize && isVisible())
        relayout();
    return QWidget::eventFilter(watched, event);
}

bool Overlay::focusNextPrevChild(bool next)
{
    const QList<QWidget*> ring = focusables();
    // Returning true even with nothing to focus stops Qt from moving the focus to the page behind.
    if (ring.isEmpty())
        return true;
    const qsizetype at = ring.indexOf(QApplication::focusWidget());
    qsizetype target = 0;
    // Focus outside the list enters at the near end. Going back adds size - 1 rather than taking
    // off 1, so the remainder is never negative: from 0 in a ring of 3, (0 + 2) % 3 is 2.
    if (at < 0)
        target = next ? 0 : ring.size() - 1;
    else
        target = (at + (next ? 1 : ring.size() - 1)) % ring.size();
    ring.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace orvel
