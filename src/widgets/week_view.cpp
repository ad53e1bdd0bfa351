// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/week_view.h"

#include "providers/auth_provider.h"
#include "providers/todo_provider.h"
#include "theme/icons.h"
#include "theme/palette_context.h"
#include "theme/plain_text.h"
#include "theme/text_label.h"
#include "theme/tones.h"
#include "theme/typography.h"
#include "ui/button.h"
#include "ui/card.h"
#include "ui/icon_button.h"
#include "widgets/timeline_math.h"
#include "widgets/timeline_undated.h"
#include "widgets/plan_proposal.h"
#include "widgets/week_grid.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace orvel {

namespace {
// Shows one week or one day of tasks in a narrow column, with painted widgets for the running item
// and for undated tasks. The view holds the state: an anchor date, the day or week mode, the
// drawer flag, and the plan and time of the last rebuild. Navigation and mode changes alter the
// anchor or mode and then call refresh, which builds the plan anew. The banner and the drawer read
// that plan back through their view pointer, so it has to be stored before they are told to
// refresh. The grid and the planning view are handed their data instead.
constexpr int kRedrawMs = 30'000;
} // namespace

// ---------------------------------------------------------------------------------------------
// What runs now: a dark card with the NOW pill, the title and the time left.

class WeekView::NowBanner : public QWidget {
public:
    explicit NowBanner(WeekView* view)
        : QWidget(view)
        , m_view(view)
    {
        setFixedHeight(70);
    }

    void refresh()
    {
        const auto& item = m_view->m_plan.now;
        setVisible(item.has_value());
        setCursor(item && item->todo ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setToolTip(item ? plainToolTip(itemTitle(*item)) : QString());
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        const auto& item = m_view->m_plan.now;
        if (!item)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The lowest two pixels stay unpainted: at the fixed height of 70 the card is 68 high and
        // its centre lies at y = 34, from which the pill, text and chevron are placed.
        const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(tone::nightCard));
        p.drawRoundedRect(card, 14, 14);

        // The NOW pill.
        const QFont pillFont = [] {
            QFont f = appFont(10, 800);
            f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            return f;
        }();
        const QRectF pill(card.left() + 12, card.center().y() - 10, 42, 20);
        p.setBrush(QColor::fromRgba(tone::rose));
        p.drawRoundedRect(pill, 10, 10);
        p.setFont(pillFont);
        p.setPen(Qt::white);
        p.drawText(pill, Qt::AlignCenter, QStringLiteral("NOW"));

        // The text gets what the pill and chevron leave over. With a 300 wide banner the pill ends
        // at 54, so left is 66, right is 266 and the width is 200. The lower bound of 10 keeps the
        // width positive in a very narrow banner.
        const double left = pill.right() + 12;
        const double right = card.right() - 34;
        const QFont titleFont = appFont(14, 700);
        const QFontMetricsF tm(titleFont);
        const QString title = withoutBidiControls(itemTitle(*item));
        const QString detail = orvel::nowBannerDetail(*item, m_view->m_plan.alsoNow, m_view->m_now);
        const double width = std::max(10.0, right - left);
        // Up to two lines of title, the second cut with an ellipsis.
        QString first = title;
        QString second;
        // Shortens the title one character at a time until it fits, then moves back to the last
        // space so that no word is split. If "Write weekly re" is what fits of "Write weekly
        // report", the space at 12 gives "Write weekly" and "report".
        if (tm.horizontalAdvance(title) > width) {
            int cut = static_cast<int>(title.size());
            while (cut > 1 && tm.horizontalAdvance(title.left(cut)) > width)
                --cut;
            const int space = static_cast<int>(title.left(cut).lastIndexOf(QLatin1Char(' ')));
            // A space at index 0 is ignored because it would leave the first line empty. A first
            // word wider than the line has no usable space and is split where it stops fitting.
            if (space > 0)
                cut = space;
            first = title.left(cut);
            second = tm.elidedText(title.mid(cut).trimmed(), Qt::ElideRight, width);
        }
        const double lineHeight = tm.height();
        // The 17 is the detail row: a gap of 2 plus its height of 15. With a line height of 18,
        // two title lines make 53, so the block starts at 34 - 26.5 = 7.5 and sits centred on the
        // card.
        const double textHeight = lineHeight * (second.isEmpty() ? 1 : 2) + 17;
        double y = card.center().y() - textHeight / 2;
        p.setFont(titleFont);
        p.setPen(Qt::white);
        p.drawText(QRectF(left, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, first);
        y += lineHeight;
        if (!second.isEmpty()) {
            p.drawText(QRectF(left, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, second);
            y += lineHeight;
        }
        const QFont detailFont = appFont(12);
        p.setFont(detailFont);
        p.setPen(QColor::fromRgba(tone::nightText));
        p.drawText(QRectF(left, y + 2, width, 15), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(detailFont).elidedText(detail, Qt::ElideRight, width));
        paintIcon(p, QRectF(card.right() - 30, card.center().y() - 10, 20, 20), QStringLiteral("chevron_right"),
                  QColor::fromRgba(tone::nightText));
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const auto& item = m_view->m_plan.now;
        if (event->button() == Qt::LeftButton && item && item->todo && rect().contains(event->position().toPoint()))
            m_view->open(*item->todo);
    }

private:
    WeekView* m_view;
};

// ---------------------------------------------------------------------------------------------
// The undated drawer: a header that opens and closes it, and the cards of undated tasks.

class WeekView::UndatedDrawer : public QWidget {
public:
    explicit UndatedDrawer(WeekView* view)
        : QWidget(view)
        , m_view(view)
        , m_card(new Card)
        , m_header(new Header(this))
        , m_scroll(new QScrollArea)
        , m_cards(new UndatedCards)
    {
        m_card->setPadding(0);
        m_card->setRadius(14);
        m_card->column()->setContentsMargins(1, 1, 1, 1);
        m_card->column()->setSpacing(0);
        m_card->column()->addWidget(m_header);
        m_card->column()->addWidget(m_scroll);
        m_scroll->setFrameShape(QFrame::NoFrame);
        // The cards follow the width of the scroll area, which together with the disabled
        // horizontal bar leaves vertical scrolling only.
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setWidget(m_cards);
        // Goes through the view's open, so a card here, a task in the grid and the banner all
        // share one way of opening.
        m_cards->setOnOpen([view](const Todo& todo) { view->open(todo); });
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 6, 0, 0);
        column->addWidget(m_card);
    }

    // Needs the view's current plan. Without undated tasks the whole card disappears, but
    // m_drawerOpen is left alone, so the drawer comes back in its earlier state once such a task
    // exists.
    void refresh()
    {
        const QList<Todo>& undated = m_view->m_plan.undated;
        m_card->setVisible(!undated.isEmpty());
        m_cards->setTodos(undated);
        m_scroll->setVisible(m_view->m_drawerOpen && !undated.isEmpty());
        // The list takes its content's height up to 34 percent of the window: in a window 900 high
        // the limit is 306, so 200 of content stays 200 and 500 is cut to 306 and scrolls.
        // setTodos has to run before contentHeight is read, or the height would belong to the
        // previous tasks.
        const int limit = static_cast<int>(0.34 * (window() ? window()->height() : 800));
        m_scroll->setFixedHeight(std::min(limit, m_cards->contentHeight()));
        // The header keeps no copy of the count or the arrow direction and reads both while
        // painting, so a repaint is enough.
        m_header->update();
    }

    void setMenuActions(const TaskMenuActions& actions) { m_cards->setMenuActions(actions); }
    void setSearchMatches(const std::optional<QSet<std::int64_t>>& matches) { m_cards->setSearchMatches(matches); }

private:
    class Header : public QWidget {
    public:
        explicit Header(UndatedDrawer* drawer)
            : m_drawer(drawer)
        {
            setFixedHeight(42);
            setCursor(Qt::PointingHandCursor);
            // Without a focus policy the header would get no key presses and the drawer could not
            // be opened from the keyboard. The accessible name is needed because the label is
            // painted and not a text widget.
            setFocusPolicy(Qt::StrongFocus);
            setAccessibleName(QStringLiteral("Undated tasks"));
        }

    protected:
        void paintEvent(QPaintEvent* /*event*/) override
        {
            const AppPalette palette = PaletteContext::current();
            QPainter p(this);
            const WeekView* view = m_drawer->m_view;
            QFont label = fontFor(TextStyle::overline);
            p.setFont(label);
            p.setPen(palette.muted);
            const QString word = QStringLiteral("UNDATED");
            p.drawText(QRectF(14, 0, 200, height()), Qt::AlignLeft | Qt::AlignVCenter, word);
            // The count follows the measured word: if "UNDATED" is 60 wide, it starts at 14 + 60 +
            // 10 = 84. The width must be measured with the label font, not the larger font of the
            // count.
            const double after = 14 + QFontMetricsF(label).horizontalAdvance(word) + 10;
            p.setFont(appFont(13, 700));
            p.setPen(palette.text);
            p.drawText(QRectF(after, 0, 100, height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(view->m_plan.undated.size()));
            paintIcon(p, QRectF(width() - 36, height() / 2.0 - 11, 22, 22),
                      view->m_drawerOpen ? QStringLiteral("keyboard_arrow_down") : QStringLiteral("keyboard_arrow_up"),
                      palette.muted);
            // The widget paints itself entirely, so it has to draw its own focus mark. The inset
            // of 2 keeps the thick line inside the edges.
            if (hasFocus()) {
                p.setPen(QPen(palette.accent, 2));
                p.drawRect(rect().adjusted(2, 2, -2, -2));
            }
        }
        void mouseReleaseEvent(QMouseEvent* event) override
        {
            if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
                m_drawer->m_view->setDrawerOpen(!m_drawer->m_view->m_drawerOpen);
        }
        void keyPressEvent(QKeyEvent* event) override
        {
            // Other keys go to the base class, which leaves them unaccepted so that they can reach
            // the parent widget.
            if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
                m_drawer->m_view->setDrawerOpen(!m_drawer->m_view->m_drawerOpen);
            else
                QWidget::keyPressEvent(event);
        }

    private:
        UndatedDrawer* m_drawer;
    };

    WeekView* m_view;
    Card* m_card;
    Header* m_header;
    QScrollArea* m_scroll;
    UndatedCards* m_cards;
};

// ---------------------------------------------------------------------------------------------

WeekView::WeekView(AppContext app, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_previous(new IconButton(QStringLiteral("chevron_left"), QStringLiteral("Previous week"), 34))
    , m_next(new IconButton(QStringLiteral("chevron_right"), QStringLiteral("Next week"), 34))
    , m_title(new TextLabel(QString(), TextStyle::subtitle))
    , m_count(new TextLabel(QString(), TextStyle::small, PaletteRole::muted))
    , m_thisWeek(new Button(QStringLiteral("This week"), ButtonKind::text, ButtonSize::small))
    , m_immersive(new IconButton(QStringLiteral("open_in_full"), QStringLiteral("Timeline that follows the clock"), 34))
    , m_headerSlot(new QVBoxLayout)
    , m_banner(new NowBanner(this))
    , m_grid(new WeekGrid)
    , m_drawer(new UndatedDrawer(this))
    , m_redraw(new QTimer(this))
    , m_planning(new PlanProposalView(m_app, m_grid, this))
{
    m_title->setElide(Qt::ElideRight);
    m_title->setObjectName(QStringLiteral("weekTitle"));

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    bar->addWidget(m_previous);
    bar->addWidget(m_next);
    bar->addSpacing(4);
    bar->addWidget(m_title, 1);
    bar->addWidget(m_count);
    bar->addWidget(m_thisWeek);
    // The button belongs to m_planning and is only placed here. m_planning receives m_app and
    // m_grid in the initializer list, so both must stay declared before it in the class.
    bar->addWidget(m_planning->planButton());
    bar->addWidget(m_immersive);

    // Starts empty and is filled by setHeaderWidget, which reserves the place between the bar and
    // the banner.
    m_headerSlot->setContentsMargins(0, 0, 0, 0);
    m_headerSlot->setSpacing(8);

    auto* card = new Card;
    card->setPadding(0);
    card->setRadius(14);
    card->column()->setContentsMargins(1, 1, 1, 1);
    card->column()->addWidget(m_grid);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(bar);
    column->addLayout(m_headerSlot);
    column->addWidget(m_banner);
    column->addWidget(m_planning->summaryBar());
    column->addWidget(card, 1);
    column->addWidget(m_drawer);

    // Undated tasks are shown by the drawer, so the grid must not list them a second time.
    m_grid->setShowUndated(false);
    m_grid->setOnOpen([this](const Todo& todo) { open(todo); });
    // A reference, so the callbacks stay in m_menuActions and refresh can send them again with a
    // new offline text. An action is set only if the app supplies its callback.
    TaskMenuActions& actions = m_menuActions;
    if (m_app.editTask)
        actions.edit = [this](const Todo& todo) { m_app.editTask(this, todo); };
    if (m_app.toggleTask)
        actions.toggle = [this](const Todo& todo) { m_app.toggleTask(this, todo); };
    if (m_app.deleteTask)
        actions.remove = [this](const Todo& todo) { m_app.deleteTask(this, todo); };
    m_grid->setMenuActions(actions);
    m_drawer->setMenuActions(actions);
    if (TodoProvider* todos = m_app.todos) {
        // The lambda keeps a bare pointer, so the provider has to live as long as the grid may
        // call it.
        m_grid->setReschedule([todos](Todo todo, QDateTime deadline, int minutes) {
            return todos->reschedule(std::move(todo), std::move(deadline), minutes);
        });
        connect(todos, &TodoProvider::changed, this, &WeekView::refresh);
    }
    if (m_app.auth)
        connect(m_app.auth, &AuthProvider::changed, this, &WeekView::refresh);

    connect(m_previous, &IconButton::clicked, this, [this] { _step(-1); });
    connect(m_next, &IconButton::clicked, this, [this] { _step(1); });
    connect(m_thisWeek, &Button::clicked, this, &WeekView::showThisWeek);
    connect(m_immersive, &IconButton::clicked, this, [this] {
        if (m_app.immersive)
            m_app.immersive(this, m_day);
    });

    m_redraw->setInterval(kRedrawMs);
    // A hidden view skips the tick, which saves rebuilding a plan that nobody sees.
    connect(m_redraw, &QTimer::timeout, this, [this] {
        if (isVisible())
            refresh();
    });
    m_redraw->start();

    // refresh builds from m_anchor and does not choose one, so the anchor has to be set before the
    // first call.
    m_anchor = _startFor(now());
    refresh();
}

WeekView::~WeekView() = default;

void WeekView::setSearchMatches(std::optional<QSet<std::int64_t>> taskIds)
{
    // The drawer comes first because the next line moves the set away.
    m_drawer->setSearchMatches(taskIds);
    m_grid->setSearchMatches(std::move(taskIds));
}

QDateTime WeekView::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

int WeekView::weekStartsOn() const
{
    return weekStartsOnOf(m_app.auth);
}

// Gives the start of the day or week holding the moment, depending on m_day. Anchors and the
// current range both come from here, so they can be compared for equality.
QDateTime WeekView::_startFor(const QDateTime& moment) const
{
    return planStartFor(moment, m_day, weekStartsOn());
}

// Worked out from the clock on each call. The anchor does not move with time, so when a new week
// begins the shown one stops being current and refresh offers the way back.
bool WeekView::_isThisWeek() const
{
    return _startFor(now()) == m_anchor;
}

void WeekView::setDay(bool day)
{
    if (m_day == day)
        return;
    // The mode has to change before the anchor is recomputed, since _startFor reads it. With weeks
    // starting on Monday, a shown Wednesday becomes Monday's week, and switching back then shows
    // Monday, not Wednesday.
    m_day = day;
    m_anchor = _startFor(m_anchor);
    refresh();
}

// Jumps to the range holding the new now, dropping any week reached by stepping. An empty function
// brings back the system clock.
void WeekView::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_anchor = _startFor(now());
    refresh();
}

void WeekView::setHeaderWidget(QWidget* header)
{
    // Passing the current widget again must stop here, or it would be scheduled for deletion and
    // then kept as the header.
    if (m_header == header)
        return;
    if (m_header)
        m_header->deleteLater();
    m_header = header;
    if (header)
        m_headerSlot->addWidget(header);
}

void WeekView::_step(int delta)
{
    m_anchor = stepStart(m_anchor, delta, m_day);
    refresh();
}

void WeekView::showThisWeek()
{
    m_anchor = _startFor(now());
    refresh();
}

// Opening the drawer does not alter the plan, so only the drawer is refreshed and nothing is
// rebuilt.
void WeekView::setDrawerOpen(bool open)
{
    m_drawerOpen = open;
    m_drawer->refresh();
}

// A handler from setOnOpen replaces the app's detail sheet and does not add to it. With neither
// set, the call does nothing.
void WeekView::open(const Todo& todo)
{
    if (m_onOpen)
        m_onOpen(todo);
    else if (m_app.showTask)
        m_app.showTask(this, todo);
}

QString WeekView::rangeTitle() const
{
    return m_title->text();
}

QString WeekView::deadlineLabel() const
{
    // isHidden tells whether the label itself was hidden, while isVisible would also be false
    // whenever the window is not on screen.
    return m_count->isHidden() ? QString() : m_count->text();
}

bool WeekView::offersThisWeek() const
{
    return !m_thisWeek->isHidden();
}

QString WeekView::nowBannerDetail() const
{
    // Uses the stored time, not a fresh one, so the text agrees with the last refresh. The orvel::
    // prefix is required because this method hides the free function of the same name.
    return m_plan.now ? orvel::nowBannerDetail(*m_plan.now, m_plan.alsoNow, m_now) : QString();
}

void WeekView::refresh()
{
    // The clock is read once here for the plan, banner, grid and planning view, so they agree on
    // which item is running.
    m_now = now();
    const bool showWeekend = showWeekendOf(m_app.auth);
    QList<Todo> todos;
    QList<CalendarEvent> events;
    if (m_app.todos) {
        todos = m_app.todos->visibleTodos();
        events = m_app.todos->events();
    }
    // Without a task provider both lists are empty and the plan is still built, so the bar and
    // grid keep working. The result must be stored before the banner and drawer refresh below.
    m_plan = buildWeek(todos, m_anchor, events, m_now, m_day ? 1 : 7, showWeekend);

    const bool current = _isThisWeek();
    m_previous->setToolTip(m_day ? QStringLiteral("Previous day") : QStringLiteral("Previous week"));
    m_next->setToolTip(m_day ? QStringLiteral("Next day") : QStringLiteral("Next week"));
    m_title->setText(weekBarTitle(m_plan));
    m_count->setText(deadlineText(m_plan.dueCount));
    // The count and the button back take turns: exactly one of them is unhidden, depending on
    // whether the current range is shown.
    m_count->setHidden(!current);
    m_thisWeek->setText(m_day ? QStringLiteral("Today") : QStringLiteral("This week"));
    m_thisWeek->setHidden(current);
    m_banner->refresh();
    const QString changesOff = m_app.todos && m_app.todos->offline() ? offlineChangesText : QString();
    // The drawer's menu is replaced only when the text changes, not on every tick. The grid gets
    // the same text through its own setter, so its actions need no resending.
    if (changesOff != m_menuActions.changesOff) {
        m_menuActions.changesOff = changesOff;
        m_drawer->setMenuActions(m_menuActions);
    }
    m_drawer->refresh();
    m_grid->setChangesOff(changesOff);
    m_grid->setPlan(m_plan, m_now);
    // Start, number of days and weekend setting match those given to buildWeek, so planning covers
    // the days on screen.
    m_planning->setRange(m_anchor, m_day ? 1 : 7, showWeekend, m_now);
}

} // namespace orvel
