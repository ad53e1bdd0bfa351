// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/toast.h"

#include "theme/motion.h"
#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "ui/button.h"
#include "ui/overlay.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace orvel {
namespace {

// Shows one notice at a time at the bottom of a host widget, fading and sliding it in and out.
// show() finds the host, clears older notices, then starts the entry animation and the countdown.
// The timeout, the action button and outside callers all go through dismiss(), which runs the
// animation back to 0 and ends in finish(). m_progress drives both opacity and position, and
// m_dismissing marks a notice that is on its way out, so that it is neither dismissed twice nor
// returned as current.
constexpr int bottomGap = 24;
constexpr int maxWidth = 560;

QColor toastFill(double darkness)
{
    return lerpColour(QColor::fromRgb(0x1B1E2B), QColor::fromRgb(0x2A2E38), darkness);
}

// The action reads well on the toast's dark fill in both themes.
class ToastAction : public Button {
public:
    using Button::Button;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (hovered() || pressed()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, pressed() ? 40 : 22));
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        painter.setFont(appFont(14, 700));
        painter.setPen(QColor::fromRgb(0x5EEAD4));
        painter.drawText(rect(), Qt::AlignCenter, text());
        paintFocusRing(painter, QRectF(rect()), 8);
    }
};

} // namespace

Toast::Toast(QWidget* host, const QString& text, const QString& actionText, int durationMs)
    : QWidget(host),
      m_host(host),
      m_text(new TextLabel(text, TextStyle::body, QColor::fromRgb(0xF3F4F6), this)),
      m_timer(new QTimer(this)),
      m_animation(new QVariantAnimation(this)),
      m_fade(new QGraphicsOpacityEffect(this))
{
    setGraphicsEffect(m_fade);
    m_fade->setOpacity(0.0);
    m_text->setWordWrap(true);
    // Markup in a message is shown as typed instead of being rendered.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(appFont(14, 500));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 12, actionText.isEmpty() ? 18 : 8, 12);
    row->setSpacing(12);
    row->addWidget(m_text, 1);
    if (!actionText.isEmpty()) {
        auto* action = new ToastAction(actionText, ButtonKind::text, ButtonSize::small, this);
        action->setFocusPolicy(Qt::TabFocus);
        row->addWidget(action);
        // The action runs before the notice starts to leave, so its handler still finds the toast
        // in place.
        connect(action, &Button::clicked, this, [this] {
            Q_EMIT actionTriggered();
            dismiss();
        });
    }
    // The host's resizes are watched because the toast is placed by hand and no layout would move
    // it.
    host->installEventFilter(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(durationMs);
    connect(m_timer, &QTimer::timeout, this, &Toast::dismiss);
    m_animation->setDuration(motion::overlay);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        m_fade->setOpacity(std::clamp(m_progress, 0.0, 1.0));
        place();
    });
    // The same animation serves entry and exit, so its end removes the toast only when it is
    // leaving.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_dismissing)
            finish();
    });
}

Toast* Toast::show(QWidget* anywhere, const QString& text, int durationMs)
{
    return show(anywhere, text, {}, {}, durationMs);
}

Toast* Toast::show(QWidget* anywhere, const QString& text, const QString& actionText,
                   std::function<void()> action, int durationMs)
{
    QWidget* host = Overlay::hostFor(anywhere);
    // The old notice makes way at once so that two never stand on top of each other.
    for (Toast* old : host->findChildren<Toast*>(Qt::FindDirectChildrenOnly)) {
        if (!old->m_dismissing) {
            // finish() deletes later, so the old toast stays among the host's children for a
            // while; the flag makes current() and the next show() pass over it.
            old->m_dismissing = true;
            old->finish();
        }
    }
    auto* toast = new Toast(host, text, actionText, durationMs);
    // The toast is the context of the connection, so the callback is dropped together with it.
    if (action)
        connect(toast, &Toast::actionTriggered, toast, std::move(action));
    // Placed before it becomes visible, so it does not flash up at a default position.
    toast->place();
    toast->raise();
    toast->QWidget::show();
    if (motion::enabled()) {
        toast->m_animation->setStartValue(0.0);
        toast->m_animation->setEndValue(1.0);
        toast->m_animation->setEasingCurve(QEasingCurve::OutCubic);
        toast->m_animation->start();
    } else {
        toast->m_progress = 1.0;
        toast->m_fade->setOpacity(1.0);
        toast->place();
    }
    toast->m_timer->start();
    return toast;
}

Toast* Toast::current(QWidget* anywhere)
{
    QWidget* host = Overlay::hostFor(anywhere);
    for (Toast* toast : host->findChildren<Toast*>(Qt::FindDirectChildrenOnly)) {
        if (!toast->m_dismissing)
            return toast;
    }
    return nullptr;
}

void Toast::dismissCurrent(QWidget* anywhere)
{
    if (Toast* toast = current(anywhere))
        toast->dismiss();
}

void Toast::dismiss()
{
    if (m_dismissing)
        return;
    m_dismissing = true;
    // Stops the countdown so that it cannot fire during the exit.
    m_timer->stop();
    if (!motion::enabled()) {
        finish();
        return;
    }
    m_animation->stop();
    // Starts from where the entry had got to: a toast dismissed at 0.4 fades from 0.4 instead of
    // jumping to full strength first.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(0.0);
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    m_animation->setDuration(motion::quick);
    m_animation->start();
}

void Toast::finish()
{
    // Deletion is deferred because this can run inside a signal of the toast's own animation,
    // timer or button. Listeners to dismissed() therefore still get a live object, already hidden.
    m_animation->stop();
    m_timer->stop();
    hide();
    Q_EMIT dismissed();
    deleteLater();
}

QString Toast::text() const { return m_text->text(); }

void Toast::place()
{
    const QRect area = m_host->rect();
    // Leaves 16 px free on each side and stops at 560. In a host 1000 wide, a message that wants
    // 150 is widened to 280; in one 300 wide the limit is 268, which also overrides the 280
    // minimum.
    const int width = std::min(maxWidth, area.width() - 32);
    QLayout* box = layout();
    const int preferred = std::min(width, box->sizeHint().width());
    const int shown = std::max(preferred, std::min(width, 280));
    // Measured at the width it is shown at, so that a message wrapping onto more lines still
    // keeps the gap below it.
    const int height = box->hasHeightForWidth() ? box->heightForWidth(shown) : box->sizeHint().height();
    // Starts 16 px low and rises to the resting place as progress nears 1.
    const int lift = static_cast<int>((1.0 - m_progress) * 16);
    setGeometry((area.width() - shown) / 2, area.height() - bottomGap - height + lift, shown, height);
}

bool Toast::eventFilter(QObject* watched, QEvent* event)
{
    // Only reacts to the resize; the event is still passed on, so the host handles it as usual.
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void Toast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toastFill(PaletteContext::darkness()));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace orvel
