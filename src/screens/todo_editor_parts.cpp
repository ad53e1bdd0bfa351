// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/todo_editor_parts.h"

#include "screens/todo_editor_values.h"
#include "theme/icons.h"
#include "theme/palette_context.h"
#include "theme/plain_text.h"
#include "theme/tones.h"
#include "theme/typography.h"
#include "ui/icon_button.h"
#include "ui/menu.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace orvel {
namespace {

// Draws and runs two custom controls built on Pressable: a drop-down for choosing one group and a
// row for one reminder. Neither changes the data it shows: the drop-down emits picked and the row
// emits removeRequested, and it is up to the receiver to act. The drop-down's text, dot and menu
// ticks are worked out on demand from what setChoices stored, while a row's texts are fixed when
// it is constructed.
constexpr int fieldHeight = 48;
constexpr int rowHeight = 58;

QColor colourOf(const Category& group) { return QColor::fromRgba(group.colorValue()); }

} // namespace

GroupDropDown::GroupDropDown(QWidget* parent) : Pressable(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Group"));
    connect(this, &GroupDropDown::clicked, this, &GroupDropDown::openMenu);
}

// The fallback name and colour stand in when chosen names a group that is not in groups. A menu
// that is already open keeps its old entries, since openMenu fills it once.
void GroupDropDown::setChoices(const QList<Category>& groups, std::optional<std::int64_t> chosen,
                               const QString& fallbackName, QColor fallbackColour)
{
    m_groups = groups;
    m_chosen = chosen;
    m_fallbackName = fallbackName;
    m_fallbackColour = fallbackColour;
    // Must follow the assignments above, because label() reads them.
    setToolTip(plainToolTip(label()));
    update();
}

QString GroupDropDown::label() const
{
    // An id missing from m_groups still gets a text: with id 7 and an empty fallback name the
    // field reads "Group 7".
    if (!m_chosen)
        return QStringLiteral("No group");
    for (const Category& group : m_groups) {
        if (group.id == *m_chosen)
            return group.pathLabel();
    }
    return m_fallbackName.isEmpty() ? QStringLiteral("Group %1").arg(*m_chosen) : m_fallbackName;
}

QColor GroupDropDown::dotColour() const
{
    // Tests the same cases in the same order as label(), so the dot and the text describe the same
    // group. An invalid fallback colour ends as grey.
    if (!m_chosen)
        return QColor::fromRgba(tone::grey);
    for (const Category& group : m_groups) {
        if (group.id == *m_chosen)
            return colourOf(group);
    }
    return m_fallbackColour.isValid() ? m_fallbackColour : QColor::fromRgba(tone::grey);
}

QMenu* GroupDropDown::menu() const { return m_menu; }

void GroupDropDown::openMenu()
{
    // A click while a menu is set does nothing, so menus do not stack up.
    if (m_menu)
        return;
    auto* menu = new Menu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // This entry carries no id text, which the triggered handler below turns back into an empty
    // choice.
    QAction* none = menu->addItem(QStringLiteral("circle"), QStringLiteral("No group"), {},
                                  QColor::fromRgba(tone::grey));
    none->setCheckable(true);
    none->setChecked(!m_chosen);
    const QFontMetrics metrics(menu->font());
    for (const Category& group : m_groups) {
        // Long paths are cut at 320 pixels to limit the menu's width; the tool tip keeps the full
        // path.
        const QString text = metrics.elidedText(group.pathLabel(), Qt::ElideRight, 320);
        QAction* entry = menu->addItem(QStringLiteral("circle"), text, QString::number(group.id), colourOf(group));
        entry->setToolTip(plainToolTip(group.pathLabel()));
        entry->setCheckable(true);
        // When the chosen id is not in m_groups, no entry is ticked, not even "No group".
        entry->setChecked(m_chosen && *m_chosen == group.id);
    }
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        const QString value = action->data().toString();
        // The id travels as text: "42" becomes 42 and an empty string becomes nullopt. m_chosen
        // stays as it was, so the field shows the pick only after setChoices is called with it.
        const std::optional<std::int64_t> id = value.isEmpty() ? std::nullopt : std::optional(value.toLongLong());
        Q_EMIT picked(id);
    });
    m_menu = menu;
    menu->setMinimumWidth(width());
    menu->popupBelow(this);
}

QSize GroupDropDown::sizeHint() const { return {240, fieldHeight}; }

QSize GroupDropDown::minimumSizeHint() const { return {120, fieldHeight}; }

void GroupDropDown::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-pixel outline on whole pixels, so it stays sharp and is
    // not clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    painter.fillPath(shape, isEnabled() ? p.surface : over(p.text, 0.03, p.background));
    painter.setPen(QPen(hovered() ? lerpColour(p.border, p.faint, 0.55) : p.border, 1));
    painter.drawPath(shape);
    paintFocusRing(painter, box, 10);

    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColour());
    painter.drawEllipse(QPointF(20, height() / 2.0), 5, 5);
    const QRectF arrow(width() - 34, (height() - 22) / 2.0, 22, 22);
    paintIcon(painter, arrow, QStringLiteral("expand_more"), p.muted);
    painter.setFont(fontFor(TextStyle::body));
    painter.setPen(m_chosen ? p.text : p.muted);
    // At a width of 240 the arrow starts at 206 and the text runs from 34 to 200, leaving a
    // 6-pixel gap.
    const QRectF text(34, 0, arrow.left() - 40, height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(withoutBidiControls(label()), Qt::ElideRight, static_cast<int>(text.width())));
}

// The moment's text and passed state are taken from now once, here; painting does not consult the
// clock, so a row does not turn passed by itself. A moment equal to now does not count as passed.
ReminderRow::ReminderRow(const QString& label, const QDateTime& moment, const QDateTime& now, QWidget* parent)
    : Pressable(parent)
    , m_label(label)
    , m_momentText(editor::reminderMomentText(moment, now))
    , m_passed(moment < now)
    , m_remove(new IconButton(QStringLiteral("close"), QStringLiteral("Remove"), 32, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_remove, &IconButton::clicked, this, &ReminderRow::removeRequested);
}

QSize ReminderRow::sizeHint() const { return {280, rowHeight}; }

void ReminderRow::resizeEvent(QResizeEvent*)
{
    // paintEvent reads the button's x to limit the text, so moving the button also moves where the
    // text is cut.
    m_remove->move(width() - m_remove->width() - 10, (height() - m_remove->height()) / 2);
}

void ReminderRow::keyPressEvent(QKeyEvent* event)
{
    // Gives the keyboard the same signal as the remove button. Accepting the event keeps it from
    // going on to the parent widget.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        event->accept();
        Q_EMIT removeRequested();
        return;
    }
    Pressable::keyPressEvent(event);
}

void ReminderRow::paintEvent(QPaintEvent*)
{
    const AppPalette p = PaletteContext::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    painter.fillPath(shape, hovered() ? over(p.text, 0.03, p.surface) : p.surface);
    painter.setPen(QPen(p.border, 1));
    painter.drawPath(shape);
    paintFocusRing(painter, box, 12);

    const QColor teal = QColor::fromRgba(tone::teal);
    paintIcon(painter, QRectF(14, (height() - 22) / 2.0, 22, 22),
              m_passed ? QStringLiteral("alarm_off") : QStringLiteral("alarm"), m_passed ? p.muted : teal);
    const qreal x = 48;
    // Both lines stop 8 pixels before the button. In a row 280 wide with a 32-pixel button, the
    // button sits at 238, so the text spans 48 to 230.
    const qreal right = m_remove->x() - 8;
    painter.setFont(appFont(14, 700));
    painter.setPen(p.text);
    QFontMetrics bold(painter.font());
    painter.drawText(QRectF(x, 9, right - x, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     bold.elidedText(m_label, Qt::ElideRight, static_cast<int>(right - x)));
    painter.setFont(fontFor(TextStyle::caption));
    painter.setPen(p.muted);
    painter.drawText(QRectF(x, 30, right - x, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(m_momentText, Qt::ElideRight, static_cast<int>(right - x)));
}

} // namespace orvel
