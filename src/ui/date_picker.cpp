// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/date_picker.h"

#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "theme/tones.h"
#include "theme/typography.h"
#include "ui/icon_button.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace orvel {
namespace {

// Shows a month calendar in an overlay beside its button, and holds the placement and backdrop
// helpers such a pop-up needs. The grid owns the chosen day: clicks, movement keys and the month
// arrows go through setCurrent, which clamps the day and emits currentChanged, and the picker then
// refreshes its title and arrows. A picked day goes to finish, which sends the answer once and
// dismisses the overlay. Painting and hit testing share firstShown and the cell sizes, so a click
// lands on the day drawn there.
constexpr int cellWidth = 40;
constexpr int cellHeight = 36;
constexpr int headHeight = 26;
constexpr int weeks = 6;
constexpr int popupMargin = 8;

// Month and weekday names in US English whatever the machine's locale, like every date on screen.
const QLocale& usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

CalendarGrid::CalendarGrid(QDate current, QDate min, QDate max, QWidget* parent)
    : QWidget(parent)
    , m_min(min)
    , m_max(max)
    , m_today(QDate::currentDate())
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Calendar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Runs before anyone can connect, so this first currentChanged is not heard and the picker has
    // to fill in its title itself.
    setCurrent(current);
    connect(&PaletteContext::instance(), &PaletteContext::changed, this, qOverload<>(&QWidget::update));
}

// An invalid date is ignored. The minimum is applied last, so it wins if the two limits cross.
// With a maximum of 20 March, asking for 31 March moves to the 20th; asking again changes nothing
// and emits nothing.
void CalendarGrid::setCurrent(QDate date)
{
    if (!date.isValid())
        return;
    if (m_max.isValid() && date > m_max)
        date = m_max;
    if (m_min.isValid() && date < m_min)
        date = m_min;
    if (date == m_current)
        return;
    m_current = date;
    update();
    Q_EMIT currentChanged(date);
}

void CalendarGrid::setFirstDayOfWeek(Qt::DayOfWeek day)
{
    m_firstDay = day;
    update();
}

void CalendarGrid::setToday(QDate today)
{
    m_today = today;
    update();
}

QSize CalendarGrid::sizeHint() const { return {7 * cellWidth, headHeight + weeks * cellHeight}; }

// Steps back from the 1st to the start of its week. For a month that begins on Wednesday (3) in a
// week that begins on Monday (1), (3 - 1 + 7) % 7 = 2 days back; adding 7 keeps the remainder from
// going negative. At most 6 leading days plus 31 make 37, so six weeks of 42 cells hold any month.
QDate CalendarGrid::firstShown() const
{
    const QDate first(m_current.year(), m_current.month(), 1);
    const int back = (first.dayOfWeek() - m_firstDay + 7) % 7;
    return first.addDays(-back);
}

QRect CalendarGrid::dayRect(QDate date) const
{
    const qint64 index = firstShown().daysTo(date);
    if (index < 0 || index >= 7 * weeks)
        return {};
    // Index 16 is column 2, row 2, so its cell starts at x = 80 and y = 26 + 72 = 98.
    const int column = static_cast<int>(index % 7);
    const int row = static_cast<int>(index / 7);
    return {column * cellWidth, headHeight + row * cellHeight, cellWidth, cellHeight};
}

std::optional<QDate> CalendarGrid::dayAt(QPoint pos) const
{
    // The heading must be ruled out before the division, which rounds towards zero: y = 10 would
    // give (10 - 26) / 36 = 0 and hit the first week.
    if (pos.y() < headHeight || pos.x() < 0 || pos.x() >= 7 * cellWidth)
        return std::nullopt;
    const int row = (pos.y() - headHeight) / cellHeight;
    if (row >= weeks)
        return std::nullopt;
    // Days of the neighbouring months count as hits. Days outside the range do not, so they can be
    // neither hovered nor clicked although they are painted.
    const QDate day = firstShown().addDays(row * 7 + pos.x() / cellWidth);
    if ((m_min.isValid() && day < m_min) || (m_max.isValid() && day > m_max))
        return std::nullopt;
    return day;
}

void CalendarGrid::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setFont(appFont(11.5, 600));
    painter.setPen(p.muted);
    for (int column = 0; column < 7; ++column) {
        // Turns a column into Qt's weekday number from 1 to 7. With Sunday (7) first, column 0
        // gives 6 % 7 + 1 = 7 and column 1 gives 7 % 7 + 1 = 1, Monday.
        const int weekday = (m_firstDay - 1 + column) % 7 + 1;
        const QString name = usEnglish().dayName(weekday, QLocale::ShortFormat).left(2);
        painter.drawText(QRect(column * cellWidth, 0, cellWidth, headHeight), Qt::AlignCenter, name);
    }

    const QDate first = firstShown();
    for (int i = 0; i < 7 * weeks; ++i) {
        const QDate day = first.addDays(i);
        const QRectF cell = QRectF(dayRect(day)).adjusted(3, 2, -3, -2);
        // Comparing the month alone is enough, as 42 days cannot reach the same month of another
        // year.
        const bool inMonth = day.month() == m_current.month();
        const bool inRange = (!m_min.isValid() || day >= m_min) && (!m_max.isValid() || day <= m_max);
        const bool chosen = day == m_current;
        if (chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(p.accent);
            painter.drawRoundedRect(cell, 10, 10);
            if (hasFocus()) {
                painter.setPen(QPen(withAlpha(p.accent, 0.45), 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(cell.adjusted(-2, -2, 2, 2), 12, 12);
            }
        } else if (m_hover && *m_hover == day) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(over(p.text, 0.06, p.surface));
            painter.drawRoundedRect(cell, 10, 10);
        }
        if (day == m_today && !chosen) {
            painter.setPen(QPen(p.accent, 1.2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        }
        // Later choices override earlier ones: out of range beats the month's ink, and the chosen
        // day beats both.
        QColor ink = inMonth ? p.text : p.faint;
        if (!inRange)
            ink = withAlpha(p.faint, 0.5);
        if (chosen)
            ink = PaletteContext::isDark() ? QColor::fromRgba(tone::onDarkAccent) : QColor(Qt::white);
        painter.setPen(ink);
        painter.setFont(appFont(13.5, chosen || day == m_today ? 700 : 400));
        painter.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
    }
}

void CalendarGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (const auto day = dayAt(event->position().toPoint())) {
        // Move first, then announce, so that current() already agrees when picked arrives. The day
        // is a copy, so it stays right even if this switches the grid to another month.
        setCurrent(*day);
        Q_EMIT picked(*day);
    }
}

void CalendarGrid::mouseMoveEvent(QMouseEvent* event)
{
    const auto day = dayAt(event->position().toPoint());
    // Repaints only when the pointer enters another cell or leaves the valid days, not on every
    // mouse move.
    if (day != m_hover) {
        m_hover = day;
        update();
    }
}

void CalendarGrid::leaveEvent(QEvent*)
{
    m_hover.reset();
    update();
}

void CalendarGrid::keyPressEvent(QKeyEvent* event)
{
    const QDate monthStart(m_current.year(), m_current.month(), 1);
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrent(m_current.addDays(-1));
        break;
    case Qt::Key_Right:
        setCurrent(m_current.addDays(1));
        break;
    case Qt::Key_Up:
        setCurrent(m_current.addDays(-7));
        break;
    case Qt::Key_Down:
        setCurrent(m_current.addDays(7));
        break;
    case Qt::Key_PageUp:
        // addMonths keeps the day of the month and shortens it where needed: 31 March goes to the
        // last day of February, and Page Down from there does not return to the 31st.
        setCurrent(m_current.addMonths(-1));
        break;
    case Qt::Key_PageDown:
        setCurrent(m_current.addMonths(1));
        break;
    case Qt::Key_Home:
        setCurrent(monthStart);
        break;
    case Qt::Key_End:
        setCurrent(monthStart.addMonths(1).addDays(-1));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT picked(m_current);
        break;
    default:
        // Esc and the rest go up to the pop-up.
        event->ignore();
        return;
    }
    event->accept();
}

DatePicker::DatePicker(QDate initial, QDate min, QDate max, QWidget* anchor)
    : Overlay(anchor)
    , m_anchor(anchor)
    , m_grid(new CalendarGrid(initial.isValid() ? initial : QDate::currentDate(), min, max))
    , m_month(new TextLabel({}, TextStyle::subtitle))
    , m_previous(new IconButton(QStringLiteral("chevron_left"), QStringLiteral("Previous month"), 34))
    , m_next(new IconButton(QStringLiteral("chevron_right"), QStringLiteral("Next month"), 34))
    , m_min(min)
    , m_max(max)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setContentsMargins(6, 0, 0, 0);
    head->addWidget(m_month, 1);
    head->addWidget(m_previous);
    head->addWidget(m_next);
    column->addLayout(head);
    column->addWidget(m_grid, 0, Qt::AlignHCenter);
    panel()->setRadii(14, 14, 14, 14);
    setContent(body);

    // The month arrows keep the weekday, as Page Up and Page Down do.
    connect(m_previous, &IconButton::clicked, this, [this] { m_grid->setCurrent(m_grid->current().addMonths(-1)); });
    connect(m_next, &IconButton::clicked, this, [this] { m_grid->setCurrent(m_grid->current().addMonths(1)); });
    connect(m_grid, &CalendarGrid::currentChanged, this, &DatePicker::showMonth);
    connect(m_grid, &CalendarGrid::picked, this, [this](QDate day) { finish(day); });
    connect(this, &Overlay::dismissing, this, [this] { finish(std::nullopt); });
    // The grid took its day before currentChanged was connected, so the first title and arrow
    // states are set here.
    showMonth();
}

// Sends finished alone, without cancelled and without dismiss(), because the overlay is already
// being destroyed.
DatePicker::~DatePicker()
{
    // Whoever waits for the answer hears of it even when the window goes first.
    if (!m_finished) {
        m_finished = true;
        Q_EMIT finished(std::nullopt);
    }
}

void DatePicker::showMonth()
{
    const QDate day = m_grid->current();
    m_month->setText(usEnglish().toString(day, QStringLiteral("MMMM yyyy")));
    const QDate monthStart(day.year(), day.month(), 1);
    // An arrow stays enabled while the month it leads to holds at least one allowed day. With a
    // minimum of 10 March it is off in March and on in April; going back from 5 April then asks
    // for 5 March, which setCurrent clamps to the 10th.
    m_previous->setEnabled(!m_min.isValid() || monthStart > m_min);
    m_next->setEnabled(!m_max.isValid() || monthStart.addMonths(1) <= m_max);
}

void DatePicker::finish(std::optional<QDate> date)
{
    if (m_finished)
        return;
    // Set before the signals go out, so a slot that picks or dismisses again comes back here and
    // returns at once.
    m_finished = true;
    if (date)
        Q_EMIT picked(*date);
    else
        Q_EMIT cancelled();
    Q_EMIT finished(date);
    dismiss();
}

// Placed afresh from the anchor on each call. The panel starts 8 px low and rises as p goes to 1;
// at p = 0.5 it is 4 px low.
QRect DatePicker::panelRect(double p) const
{
    const QSize size = panel()->layout()->sizeHint();
    QRect place = popupRectBeside(m_anchor, host(), size);
    place.translate(0, static_cast<int>(8 * (1.0 - p)));
    return place;
}

QWidget* DatePicker::initialFocus() const { return m_grid; }

void DatePicker::paintEvent(QPaintEvent*) { paintPopupBackdrop(this, panel()->geometry(), progress()); }

QRect popupRectBeside(const QWidget* anchor, const QWidget* host, QSize size)
{
    const QRect area = host->rect().adjusted(popupMargin, popupMargin, -popupMargin, -popupMargin);
    size = size.boundedTo(area.size());
    // Without a usable anchor, an empty rectangle at the centre stands in for the button. mapTo
    // needs host to be the anchor itself or one of its ancestors, which the test below ensures.
    QRect button(area.center(), QSize(0, 0));
    if (anchor && anchor->isVisible() && (host == anchor || host->isAncestorOf(anchor)))
        button = QRect(anchor->mapTo(host, QPoint(0, 0)), anchor->size());
    // QRect::bottom() is the last row inside, hence the + 1 before the 6 px gap. In a host 600 px
    // high the area spans rows 8 to 591. A button at 500, 30 high, gives y = 536, too low for a
    // 290 px pop-up, so it goes above at 500 - 6 - 290 = 204.
    int y = button.bottom() + 1 + 6;
    if (y + size.height() > area.bottom()) {
        const int above = button.top() - 6 - size.height();
        y = above >= area.top() ? above : area.bottom() - size.height() + 1;
    }
    // std::clamp needs its lower bound not to exceed the upper one, which the max guarantees.
    const int x = std::clamp(button.left(), area.left(), std::max(area.left(), area.right() - size.width() + 1));
    return {x, y, size.width(), size.height()};
}

void paintPopupBackdrop(QWidget* overlay, const QRect& card, double progress)
{
    QPainter painter(overlay);
    painter.setRenderHint(QPainter::Antialiasing);
    // A light veil only: the sheet behind stays readable.
    painter.fillRect(overlay->rect(),
                     QColor(0, 0, 0, static_cast<int>(255 * (0.06 + 0.1 * PaletteContext::darkness()) * progress)));
    painter.setPen(Qt::NoPen);
    const QRectF box(card);
    // Ten faint shapes, growing 1.3 px each and shifted 3 px down, overlap most near the card, so
    // the shadow fades outwards. The alpha is cut to a whole number: 7 at full progress, 3 at
    // half.
    for (int i = 1; i <= 10; ++i) {
        const qreal spread = i * 1.3;
        painter.setBrush(QColor(0, 0, 0, static_cast<int>(7 * progress)));
        painter.drawRoundedRect(box.adjusted(-spread, -spread + 3, spread, spread + 3), 14 + spread, 14 + spread);
    }
}

} // namespace orvel
