// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/side_panel.h"

#include "theme/brand_mark.h"
#include "theme/icons.h"
#include "theme/palette_context.h"
#include "theme/plain_text.h"
#include "theme/text_label.h"
#include "theme/tones.h"
#include "theme/typography.h"
#include "ui/avatar.h"
#include "ui/divider.h"
#include "ui/icon_button.h"
#include "ui/pressable.h"
#include "widgets/group_tree.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace orvel {

// A filter of the panel: an icon, a label and, above 0, its count in a small pill.
class NavRow : public Pressable {
    Q_OBJECT
public:
    // The label is kept as the base class's text, which paintEvent reads back through text(), and
    // doubles as the accessible name.
    NavRow(const QString& icon, const QString& label) : m_icon(icon)
    {
        setText(label);
        setAccessibleName(label);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // SidePanel::setState calls this for each new state, so an unchanged pair leaves early and
    // costs no repaint. As the row is painted by hand, the count and selection are also put into
    // words for assistive tools: 1 and selected gives "1 task, selected", 3 and not selected gives
    // "3 tasks".
    void setState(int count, bool selected)
    {
        if (count == m_count && selected == m_selected)
            return;
        m_count = count;
        m_selected = selected;
        QStringList about;
        about.append(count == 1 ? QStringLiteral("1 task") : QStringLiteral("%1 tasks").arg(count));
        if (selected)
            about.append(QStringLiteral("selected"));
        setAccessibleDescription(about.join(QStringLiteral(", ")));
        update();
    }

    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] bool selected() const { return m_selected; }

    [[nodiscard]] QSize sizeHint() const override { return {220, 40}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {120, 40}; }

Q_SIGNALS:
    // step is -1 for Up and 1 for Down. The row knows nothing of its neighbours; SidePanel turns
    // the step into a focus move.
    void stepRequested(int step);

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only a bare arrow steps; other keys, and arrows with a modifier, go on to Pressable.
        if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
            Q_EMIT stepRequested(event->key() == Qt::Key_Up ? -1 : 1);
            return;
        }
        Pressable::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        const AppPalette p = PaletteContext::current();
        const SelectionTones tones = selectionTones();
        QPainter painter(this);
        const QRectF box = paintNavRowBackground(painter, rect(), m_selected, hovered(), pressed());
        paintFocusRing(painter, box, 10);

        const int middle = height() / 2;
        paintIcon(painter, QRectF(12, middle - 10, 20, 20), m_icon, m_selected ? tones.darkInk : p.muted);

        // right is the edge the label may reach. In the panel a row is 231 wide, so it starts at
        // 221; a pill 22 wide spans 199 to 221, and with the gap of 8 right drops to 191, which
        // leaves the label 147 from x = 44.
        int right = width() - 10;
        if (m_count > 0) {
            const QFont countFont = appFont(12, 700);
            const QString count = QString::number(m_count);
            // Digits get 7 pixels on each side, with a floor of 22: a text 8 wide gives 22, one 16
            // wide gives 30.
            const int w = std::max(22, QFontMetrics(countFont).horizontalAdvance(count) + 14);
            const QRectF pill(right - w, middle - 10, w, 20);
            painter.setBrush(m_selected ? tones.pill : p.background);
            painter.drawRoundedRect(pill, 10, 10);
            painter.setFont(countFont);
            painter.setPen(m_selected ? tones.darkInk : p.muted);
            painter.drawText(pill, Qt::AlignCenter, count);
            right -= w + 8;
        }
        // The same font has to measure and draw the label, as the bolder weight can run wider and
        // the elided text would no longer fit.
        const QFont labelFont = appFont(14, m_selected ? 700 : 500);
        const int x = 44;
        painter.setFont(labelFont);
        painter.setPen(m_selected ? tones.darkInk : p.text);
        painter.drawText(QRect(x, 0, std::max(0, right - x), height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(labelFont).elidedText(withoutBidiControls(text()), Qt::ElideRight, std::max(0, right - x)));
    }

private:
    QString m_icon;
    int m_count = 0;
    bool m_selected = false;
};

namespace {

struct NavSpec {
    TodoFilter filter;
    const char* icon;
    const char* label;
};

// The order matters: the constructor adds one row per entry, and setState and navRow match rows to
// entries by index. Adding or moving an entry means changing the counts array in setState as well.
constexpr NavSpec navSpecs[] = {
    {TodoFilter::all, "inbox", "All tasks"},
    {TodoFilter::today, "star_outline", "Today"},
    {TodoFilter::active, "radio_button_unchecked", "Active"},
    {TodoFilter::completed, "check_circle", "Completed"},
};

} // namespace

SidePanel::SidePanel(QWidget* parent)
    : QWidget(parent)
    , m_tree(new GroupTree)
    , m_avatar(new Avatar(QStringLiteral("Y"), 36))
    , m_name(new TextLabel(QStringLiteral("You"), TextStyle::bodyStrong))
    , m_email(new TextLabel({}, TextStyle::small, PaletteRole::muted))
{
    setFixedWidth(panelWidth);
    setAccessibleName(QStringLiteral("Navigation"));
    auto* column = new QVBoxLayout(this);
    // The right margin is one more than the left because paintEvent draws the border in the last
    // pixel column; 12 stay clear on both sides.
    column->setContentsMargins(12, 18, 13, 12);
    column->setSpacing(0);

    auto* brand = new BrandMark(22);
    brand->setContentsMargins(0, 0, 0, 0);
    auto* brandRow = new QHBoxLayout;
    brandRow->setContentsMargins(10, 0, 0, 0);
    brandRow->addWidget(brand);
    brandRow->addStretch(1);
    column->addLayout(brandRow);
    column->addSpacing(22);

    for (const NavSpec& spec : navSpecs) {
        auto* row = new NavRow(QString::fromLatin1(spec.icon), QString::fromLatin1(spec.label));
        const TodoFilter filter = spec.filter;
        connect(row, &NavRow::clicked, this, [this, filter] {
            Q_EMIT filterPicked(filter);
            // Only "All tasks" also leaves the group; the other filters narrow the group shown.
            if (filter == TodoFilter::all)
                Q_EMIT groupPicked(std::nullopt);
        });
        // Moves focus without picking a filter. Up from index 0 gives -1 and does nothing; Down
        // from index 3 gives 4, the size of m_nav, and focus passes to the tree.
        connect(row, &NavRow::stepRequested, this, [this, row](int step) {
            const auto to = m_nav.indexOf(row) + step;
            if (to >= 0 && to < m_nav.size())
                m_nav[to]->setFocus(Qt::TabFocusReason);
            else if (to == m_nav.size())
                m_tree->focusCurrentRow();
        });
        // Appended in step with navSpecs, so m_nav[i] is the row of navSpecs[i].
        m_nav.append(row);
        column->addWidget(row);
        column->addSpacing(2);
    }
    column->addSpacing(20);

    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(12, 0, 0, 0);
    heading->addWidget(new TextLabel(QStringLiteral("GROUPS"), TextStyle::overline, PaletteRole::faint), 1);
    auto* add = new IconButton(QStringLiteral("add"), QStringLiteral("New group"), 28);
    add->setIconSize(20);
    add->setTint(PaletteRole::muted);
    heading->addWidget(add);
    column->addLayout(heading);
    column->addSpacing(4);
    // The only stretch in the column: the tree takes the spare height, which keeps the account row
    // at the bottom.
    column->addWidget(m_tree, 1);

    column->addSpacing(8);
    column->addWidget(new Divider);
    column->addSpacing(12);

    auto* account = new QHBoxLayout;
    account->setContentsMargins(4, 0, 0, 0);
    account->setSpacing(10);
    // The avatar is just a picture here: Tab passes over it and it takes no clicks.
    m_avatar->setFocusPolicy(Qt::NoFocus);
    m_avatar->setCursor(Qt::ArrowCursor);
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_avatar->setColours(QColor::fromRgba(tone::deepTeal), Qt::white);
    account->addWidget(m_avatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    m_name->setElide(Qt::ElideRight);
    m_email->setElide(Qt::ElideRight);
    names->addWidget(m_name);
    names->addWidget(m_email);
    account->addLayout(names, 1);
    auto* settings = new IconButton(QStringLiteral("tune"), QStringLiteral("Settings"), 34);
    auto* logout = new IconButton(QStringLiteral("logout"), QStringLiteral("Log out"), 34);
    logout->setTint(QColor::fromRgba(tone::rose));
    account->addWidget(settings);
    account->addWidget(logout);
    column->addLayout(account);

    connect(add, &IconButton::clicked, this, &SidePanel::addGroupRequested);
    connect(settings, &IconButton::clicked, this, &SidePanel::settingsRequested);
    connect(logout, &IconButton::clicked, this, &SidePanel::logoutRequested);
    connect(m_tree, &GroupTree::picked, this, &SidePanel::groupPicked);
    connect(m_tree, &GroupTree::toggled, this, &SidePanel::groupToggled);
    connect(m_tree, &GroupTree::manageRequested, this, &SidePanel::manageRequested);
    // The way back from the tree lands on the last filter row; m_nav has rows by now, as the loop
    // above filled it.
    connect(m_tree, &GroupTree::leftAtTop, this, [this] { m_nav.last()->setFocus(Qt::TabFocusReason); });
    // Comes last because it fills the rows and labels made above. The empty state selects "All
    // tasks", shows the name "You" and hides the email.
    setState({});
}

void SidePanel::setState(const SidePanelState& state)
{
    // Must follow the order of navSpecs: all, today, active, completed.
    const int counts[] = {state.counts.total, state.counts.dueToday, state.counts.open, state.counts.done};
    for (qsizetype i = 0; i < m_nav.size(); ++i) {
        const TodoFilter filter = navSpecs[i].filter;
        // "All tasks" is lit only while no group is chosen, so a group with the filter all lights
        // no filter row. The other rows compare the filter alone: "Today" stays lit beside a
        // chosen group.
        const bool selected = filter == TodoFilter::all ? state.filter == TodoFilter::all && !state.selectedGroup
                                                        : state.filter == filter;
        m_nav[i]->setState(counts[i], selected);
    }
    m_tree->setState(state.groups, state.todos, state.selectedGroup, state.collapsed, false);

    // A missing user and a user with an empty name both end up as "You".
    const QString name = state.user ? state.user->displayName() : QString();
    m_name->setText(name.isEmpty() ? QStringLiteral("You") : name);
    m_email->setText(state.user ? state.user->email : QString());
    // Hidden when empty, so that the layout gives it no height.
    m_email->setVisible(!m_email->text().isEmpty());
    const QString initials = state.user ? state.user->initials() : QString();
    m_avatar->setInitials(initials.isEmpty() ? QStringLiteral("Y") : initials);
    m_avatar->setAccessibleName(m_name->text());
}

// Hands out a plain QWidget, as NavRow is defined only in this source file; nullptr when no entry
// has the filter.
QWidget* SidePanel::navRow(TodoFilter filter) const
{
    for (qsizetype i = 0; i < m_nav.size(); ++i)
        if (navSpecs[i].filter == filter)
            return m_nav[i];
    return nullptr;
}

void SidePanel::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    QPainter painter(this);
    painter.fillRect(rect(), p.surface);
    painter.fillRect(QRect(width() - 1, 0, 1, height()), p.border);
}

} // namespace orvel

#include "side_panel.moc"
