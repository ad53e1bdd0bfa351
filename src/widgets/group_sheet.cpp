// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widgets/group_sheet.h"

#include "theme/icons.h"
#include "theme/palette_context.h"
#include "theme/plain_text.h"
#include "theme/text_label.h"
#include "theme/typography.h"
#include "ui/bottom_sheet.h"
#include "ui/divider.h"
#include "ui/pressable.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Builds the bottom sheet that tells about one group: a dot in its colour, its name, a line on who
// shares it, and one row below a divider. The group's ownership decides that row. The owner gets a
// clickable row that dismisses the sheet and calls the app's share function; anyone else gets a
// notice of what they may do and whom to ask. The two small widgets here paint themselves, and
// groupSharingLine words the sharing for the sheet's head.
class ColourDot : public QWidget {
public:
    explicit ColourDot(QColor colour) : m_colour(colour) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        // The inset of 1 px on each side leaves a 12 px dot in the 14 px widget, with room for its
        // smoothed edge.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

private:
    QColor m_colour;
};

// A row of the sheet: an icon in a soft square, a title and a muted line. Clickable when it
// leads somewhere; a plain notice otherwise.
class SheetRow : public Pressable {
public:
    SheetRow(const QString& icon, const QString& title, const QString& line, bool clickable)
        : m_icon(icon), m_line(line), m_clickable(clickable)
    {
        setText(title);
        // The row paints its texts by hand, so a screen reader gets both the title and the muted
        // line from here.
        setAccessibleName(title);
        setAccessibleDescription(line);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A notice takes no focus and lets the mouse through to the widget beneath, so it neither
        // lights up nor emits a click from the mouse.
        if (!clickable) {
            setFocusPolicy(Qt::NoFocus);
            setCursor(Qt::ArrowCursor);
            setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }

    // With the fixed vertical policy set above, this hint pins the row's height at 64 px.
    [[nodiscard]] QSize sizeHint() const override { return {320, 64}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {200, 64}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppPalette p = PaletteContext::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        // A press shows stronger than a hover, 7 % against 4 % of the text colour, and wins when
        // both hold.
        if (m_clickable && (hovered() || pressed())) {
            painter.setBrush(withAlpha(p.text, pressed() ? 0.07 : 0.04));
            painter.drawRoundedRect(box, 12, 12);
        }
        paintFocusRing(painter, box, 12);

        const QColor tint = m_clickable ? p.accent : p.muted;
        // Centred in the height: in a 64 px row the badge starts at 12. The inset of 10 below
        // leaves a 20 px icon.
        const QRectF badge(10, (height() - 40) / 2.0, 40, 40);
        painter.setBrush(withAlpha(tint, 0.12));
        painter.drawRoundedRect(badge, 12, 12);
        paintIcon(painter, badge.adjusted(10, 10, -10, -10), m_icon, tint);

        const int x = 64;
        // The text starts 14 px after the badge and keeps 12 px free on the right, so a row 320 px
        // wide has 244 px for it.
        const int room = width() - x - 12;
        const QFont titleFont = appFont(15, 700);
        const QFont lineFont = fontFor(TextStyle::caption);
        const QFontMetrics titleMetrics(titleFont);
        const QFontMetrics lineMetrics(lineFont);
        const int block = titleMetrics.height() + 2 + lineMetrics.height();
        const int y = (height() - block) / 2;
        painter.setFont(titleFont);
        painter.setPen(p.text);
        // The text goes through withoutBidiControls before it is elided, so that the width is
        // measured on what is really drawn.
        painter.drawText(QRect(x, y, room, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(withoutBidiControls(text()), Qt::ElideRight, room));
        painter.setFont(lineFont);
        painter.setPen(p.muted);
        painter.drawText(QRect(x, y + titleMetrics.height() + 2, room, lineMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, lineMetrics.elidedText(withoutBidiControls(m_line), Qt::ElideRight, room));
    }

private:
    QString m_icon;
    QString m_line;
    bool m_clickable;
};

// The owner's name, or fallback when the service sent none.
QString ownerOr(const Category& group, const QString& fallback)
{
    // A name of nothing but spaces counts as missing; any other is returned untrimmed.
    return group.ownerName && !group.ownerName->trimmed().isEmpty() ? *group.ownerName : fallback;
}

} // namespace

QString groupSharingLine(const Category& group)
{
    // This comes first because the share count is worded only for groups that are not shared with
    // the user.
    if (group.sharedWithMe())
        return QStringLiteral("Shared by ") + ownerOr(group, QStringLiteral("someone"))
            + QStringLiteral(" · ") + (group.canEdit() ? QStringLiteral("you can edit") : QStringLiteral("view only"));
    if (group.shareCount < 1)
        return QStringLiteral("Only you");
    // A count of 1 gives "Shared with 1 person", and 3 gives "Shared with 3 persons".
    return QStringLiteral("Shared with %1 person%2")
        .arg(group.shareCount)
        .arg(group.shareCount == 1 ? QString() : QStringLiteral("s"));
}

BottomSheet* showGroupSheet(QWidget* context, const AppContext& app, const Category& group)
{
    auto* sheet = new BottomSheet(context);
    sheet->setMaxWidth(520);
    auto* content = new QWidget;
    content->setAccessibleName(group.name);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(10, 6, 0, 14);
    head->setSpacing(14);
    // Forces the alpha byte to full, so a colour stored without one still shows: 0x003366FF
    // becomes 0xFF3366FF.
    head->addWidget(new ColourDot(QColor::fromRgba(group.colorValue() | 0xFF000000U)), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new TextLabel(group.name, TextStyle::headline);
    // A long name is cut with an ellipsis.
    name->setElide(Qt::ElideRight);
    names->addWidget(name);
    names->addWidget(new TextLabel(groupSharingLine(group), TextStyle::caption, PaletteRole::muted));
    head->addLayout(names, 1);
    column->addLayout(head);
    column->addWidget(new Divider);
    column->addSpacing(10);

    if (group.isMine()) {
        auto* share = new SheetRow(QStringLiteral("share"), QStringLiteral("Share this group"),
                                   QStringLiteral("Invite people, or create a public link"), true);
        column->addWidget(share);
        // The click comes after this function has returned, when the context or the sheet may be
        // gone. Both are therefore held by guarded pointers, and the share function and the group
        // are copied.
        QPointer<QWidget> where(context);
        QPointer<BottomSheet> self(sheet);
        auto share_ = app.share;
        QObject::connect(share, &SheetRow::clicked, sheet, [self, where, share_, group] {
            // The target is settled before the sheet is dismissed, because the fallback asks the
            // sheet for its host.
            QWidget* target = where ? where.data() : (self ? self->host() : nullptr);
            if (self)
                self->dismiss();
            // An app context without a share function leaves the click with nothing to do but
            // close the sheet.
            if (share_ && target)
                share_(target, group.name, group.id, std::nullopt);
        });
    } else {
        // The fallback differs from the head's "someone" so that the line reads "Ask the owner to
        // change your access."
        const QString owner = ownerOr(group, QStringLiteral("the owner"));
        column->addWidget(new SheetRow(group.canEdit() ? QStringLiteral("edit") : QStringLiteral("visibility"),
                                       group.canEdit() ? QStringLiteral("You can add and tick off tasks")
                                                       : QStringLiteral("You can only look at this list"),
                                       QStringLiteral("Ask ") + owner + QStringLiteral(" to change your access."),
                                       false));
    }
    // The content goes in complete before the sheet opens, and the caller gets back a sheet that
    // is already open.
    sheet->setContent(content);
    sheet->open();
    return sheet;
}

} // namespace orvel
