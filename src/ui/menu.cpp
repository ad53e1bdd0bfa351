// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/menu.h"

#include "theme/icons.h"
#include "theme/palette_context.h"
#include "theme/plain_text.h"
#include "theme/typography.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QWidgetAction>

namespace orvel {

// Builds a themed pop-up menu from headers and icon entries and opens it under a widget. A header
// is a custom-painted widget wrapped in a disabled action, while an entry is an ordinary action
// that carries its value as data. popupBelow measures the menu through sizeHint, so entries should
// be added before it is called.
Menu::Menu(QWidget* parent) : QMenu(parent)
{
    // Rounded corners need a see-through window around them.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(appFont(14, 500));
    setMinimumWidth(200);
}

namespace {

// The account line at the top of a menu; drawn rather than built from labels so that it keeps
// its colours although its entry cannot be chosen.
class MenuHeader : public QWidget {
public:
    // Both strings are filtered once here, so measuring and painting work on the same text.
    MenuHeader(const QString& title, const QString& subtitle, QWidget* parent)
        : QWidget(parent), m_title(withoutBidiControls(title)), m_subtitle(withoutBidiControls(subtitle))
    {
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        const QFontMetrics title(appFont(14, 700));
        const QFontMetrics sub(appFont(12));
        const int width = std::max(title.horizontalAdvance(m_title), sub.horizontalAdvance(m_subtitle));
        // These sums mirror paintEvent: 12 px on each side, 8 px above and below, and 2 px between
        // the lines. Change both together.
        return {width + 24, 16 + title.height() + 2 + sub.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppPalette p = PaletteContext::current();
        QPainter painter(this);
        const QFont titleFont = appFont(14, 700);
        const QFontMetrics title(titleFont);
        painter.setFont(titleFont);
        painter.setPen(p.text);
        // The menu may give the header less width than it asked for, so each line is elided to
        // what is left.
        const int width = this->width() - 24;
        painter.drawText(QRect(12, 8, width, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         title.elidedText(m_title, Qt::ElideRight, width));
        const QFont subFont = appFont(12);
        const QFontMetrics sub(subFont);
        painter.setFont(subFont);
        painter.setPen(p.muted);
        painter.drawText(QRect(12, 10 + title.height(), width, sub.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         sub.elidedText(m_subtitle, Qt::ElideRight, width));
    }

private:
    QString m_title;
    QString m_subtitle;
};

} // namespace

void Menu::addHeader(const QString& title, const QString& subtitle)
{
    auto* action = new QWidgetAction(this);
    // The action takes ownership of the widget handed to it.
    action->setDefaultWidget(new MenuHeader(title, subtitle, this));
    action->setEnabled(false);
    addAction(action);
}

QAction* Menu::addItem(const QString& icon, const QString& text, const QString& value, Tint iconTint)
{
    // The tint becomes a fixed colour at the time of this call, from the palette then in use.
    QAction* action = addAction(materialIcon(icon, iconTint.resolve(PaletteContext::current()), 20),
                                literalMnemonic(withoutBidiControls(text)));
    action->setData(value);
    return action;
}

void Menu::popupBelow(QWidget* anchor)
{
    const QSize size = sizeHint();
    // For an anchor 40 px wide and a menu of 200, x is -160 in the anchor's coordinates, so the
    // right edges meet; the menu sits 6 px below.
    QPoint at = anchor->mapToGlobal(QPoint(anchor->width() - size.width(), anchor->height() + 6));
    if (const QScreen* screen = anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // std::clamp needs its upper bound to be no less than its lower. With an area from 0 to
        // 179 and a menu of 200, the upper bound would be -25, so the inner max raises it to 4.
        at.setX(std::clamp(at.x(), area.left() + 4, std::max(area.left() + 4, area.right() - size.width() - 4)));
    }
    popup(at);
}

} // namespace orvel
