// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/time_picker.h"

#include "theme/palette_context.h"
#include "theme/text_label.h"
#include "theme/typography.h"
#include "ui/date_picker.h"
#include "ui/text_field.h"

#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orvel {
namespace {

// Turns typed text into a time of day and runs the popup that offers it next to a list of quarter
// hours. The field and the list share one clock format, and each list item carries its QTime as
// data, so picking a row never parses its label. Typed text goes through readClockTime(), while
// clicks and Enter on the list use the stored time. These paths meet in finish(), where m_finished
// lets just the first result through; the destructor reports an empty result if none came before.
constexpr int quarters = 24 * 4;
constexpr int listRows = 6;
constexpr int rowHeight = 34;

} // namespace

QString systemClockFormat()
{
    // Some locales (C among them) keep seconds in their short format; a time of day here has none.
    static const QRegularExpression seconds(QStringLiteral("[:.]?ss?(\\.z+)?"));
    QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    format.remove(seconds);
    return format.trimmed();
}

QString clockText(QTime time, const QString& format) { return QLocale::system().toString(time, format); }

std::optional<QTime> readClockTime(const QString& text, const QString& format)
{
    QString typed = text.trimmed().toLower();
    if (typed.isEmpty())
        return std::nullopt;
    if (!format.isEmpty()) {
        // The format gets the first try, on the text with its case kept; the looser patterns below
        // work on the lowercase copy. Rebuilding the time from hour and minute drops any seconds.
        const QTime direct = QLocale::system().toTime(text.trimmed(), format);
        if (direct.isValid())
            return QTime(direct.hour(), direct.minute());
    }

    // Stays empty when no am or pm was typed, which leaves the hour on the 24-hour clock.
    std::optional<bool> afternoon;
    static const QRegularExpression meridiem(QStringLiteral("\\s*([ap])\\.?\\s*m?\\.?$"));
    // The marker is cut off before the digits are read: "2:30 pm" leaves "2:30" and "2pm" leaves
    // "2".
    if (const auto found = meridiem.match(typed); found.hasMatch()) {
        afternoon = found.captured(1) == QLatin1String("p");
        typed = typed.left(found.capturedStart()).trimmed();
    }

    int hour = 0;
    int minute = 0;
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})\\s*[:.h ]\\s*(\\d{2})(?:\\s*:\\s*\\d{2})?$"));
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    if (const auto parts = separated.match(typed); parts.hasMatch()) {
        hour = parts.captured(1).toInt();
        minute = parts.captured(2).toInt();
    } else if (digits.match(typed).hasMatch()) {
        // "9" and "14" are hours; "905" and "1430" carry their minutes in the last two digits.
        if (typed.size() <= 2) {
            hour = typed.toInt();
        } else {
            hour = typed.left(typed.size() - 2).toInt();
            minute = typed.right(2).toInt();
        }
    } else {
        return std::nullopt;
    }
    if (afternoon) {
        // With a marker the hour must be 1 to 12, so "14 pm" is refused. The remainder turns 12
        // into 0 first: "12 am" gives 0, "12 pm" gives 12 and "2 pm" gives 14.
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (*afternoon ? 12 : 0);
    }
    // The patterns check only the number of digits, so "2400" and "975" get this far and are
    // turned down here.
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return QTime(hour, minute);
}

TimePicker::TimePicker(QTime initial, QWidget* anchor, const QString& format)
    : Overlay(anchor)
    , m_anchor(anchor)
    , m_format(format.isEmpty() ? systemClockFormat() : format)
    , m_field(new TextField({}, clockText(QTime(14, 30), m_format)))
    , m_list(new QListWidget)
{
    // An invalid start falls back to the current time, cut to the whole minute.
    if (!initial.isValid())
        initial = QTime(QTime::currentTime().hour(), QTime::currentTime().minute());

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(m_field);
    column->addWidget(m_list);
    panel()->setRadii(14, 14, 14, 14);
    setContent(body);

    m_field->editor()->setAccessibleName(QStringLiteral("Time"));
    m_field->setText(clockText(initial, m_format));
    m_field->editor()->selectAll();
    m_field->editor()->installEventFilter(this);

    m_list->setAccessibleName(QStringLiteral("Quarter hours"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFixedSize(196, listRows * rowHeight + 4);
    m_list->installEventFilter(this);
    for (int i = 0; i < quarters; ++i) {
        const QTime quarter(i / 4, (i % 4) * 15);
        auto* item = new QListWidgetItem(clockText(quarter, m_format), m_list);
        item->setData(Qt::UserRole, quarter);
        item->setSizeHint(QSize(0, rowHeight));
    }
    // Adding 7 before dividing rounds to the nearest quarter: 14:37 is minute 877, giving row 58
    // (14:30), while 14:38 gives row 59 (14:45). From 23:53 on the sum reaches row 96, past the
    // end, so it is held at 95 (23:45).
    const int nearest = std::min(quarters - 1, (initial.hour() * 60 + initial.minute() + 7) / 15);
    m_list->setCurrentRow(nearest);
    styleList();

    connect(m_field, &TextField::submitted, this, &TimePicker::submitTyped);
    // Setting the text from step() also raises this signal, so walking the list clears an old
    // error as well.
    connect(m_field, &TextField::textChanged, this, [this] { m_field->clearError(); });
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { finish(item->data(Qt::UserRole).toTime()); });
    // Centring waits until the popup has opened, when the list has its place on screen.
    connect(this, &Overlay::opened, this,
            [this] { m_list->scrollToItem(m_list->currentItem(), QAbstractItemView::PositionAtCenter); });
    connect(this, &Overlay::dismissing, this, [this] { finish(std::nullopt); });
    connect(&PaletteContext::instance(), &PaletteContext::changed, this, &TimePicker::styleList);
}

TimePicker::~TimePicker()
{
    // Covers a picker destroyed before a choice, for example along with its parent. Only
    // finished() is sent here, not cancelled().
    if (!m_finished) {
        m_finished = true;
        Q_EMIT finished(std::nullopt);
    }
}

void TimePicker::submitTyped()
{
    // An empty field means the highlighted quarter. Text that cannot be read keeps the popup open
    // and shows an example in the picker's own format.
    if (m_field->text().trimmed().isEmpty()) {
        if (QListWidgetItem* item = m_list->currentItem())
            finish(item->data(Qt::UserRole).toTime());
        return;
    }
    if (const auto time = readClockTime(m_field->text(), m_format)) {
        finish(*time);
        return;
    }
    m_field->setError(QStringLiteral("Type a time such as %1.").arg(clockText(QTime(14, 30), m_format)));
}

void TimePicker::step(int rows)
{
    // Stops at both ends instead of wrapping round. From row 58 (14:30), four rows down is row 62
    // (15:30). The text is then selected, so the next key typed replaces it.
    const int row = std::clamp(m_list->currentRow() + rows, 0, quarters - 1);
    m_list->setCurrentRow(row);
    m_list->scrollToItem(m_list->item(row));
    m_field->setText(m_list->item(row)->text());
    m_field->editor()->selectAll();
}

void TimePicker::finish(std::optional<QTime> time)
{
    if (m_finished)
        return;
    // Set before any signal goes out, because a listener or the dismissing handler may call back
    // into finish(); such a call returns at once.
    m_finished = true;
    if (time)
        Q_EMIT picked(*time);
    else
        Q_EMIT cancelled();
    Q_EMIT finished(time);
    dismiss();
}

bool TimePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_field->editor()) {
            // Page keys move four quarters, a full hour. Returning true keeps these keys from the
            // line edit; the list gets no such handling and moves by its own keys.
            const int jump = key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown ? 4 : 1;
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_PageUp) {
                step(-jump);
                return true;
            }
            if (key->key() == Qt::Key_Down || key->key() == Qt::Key_PageDown) {
                step(jump);
                return true;
            }
        }
        if (watched == m_list && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (QListWidgetItem* item = m_list->currentItem())
                finish(item->data(Qt::UserRole).toTime());
            return true;
        }
    }
    return Overlay::eventFilter(watched, event);
}

void TimePicker::styleList()
{
    // The colours are written into the style sheet as text, so it has to be built anew whenever
    // the palette changes.
    const AppPalette p = PaletteContext::current();
    m_list->setFont(fontFor(TextStyle::body));
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: %1; color: %2; outline: 0; }"
                                         "QListWidget::item { padding-left: 12px; border-radius: 8px; }"
                                         "QListWidget::item:hover { background: %3; }"
                                         "QListWidget::item:selected { background: %4; color: %5; }")
                              .arg(p.surface.name(), p.text.name(), over(p.text, 0.05, p.surface).name(),
                                   over(p.accent, 0.16, p.surface).name(), p.accent.name()));
}

QRect TimePicker::panelRect(double p) const
{
    QRect place = popupRectBeside(m_anchor, host(), panel()->layout()->sizeHint());
    // Slides the panel up into place: 8 px low at 0, 4 px at 0.5 and none at 1.
    place.translate(0, static_cast<int>(8 * (1.0 - p)));
    return place;
}

QWidget* TimePicker::initialFocus() const { return m_field->editor(); }

void TimePicker::paintEvent(QPaintEvent*) { paintPopupBackdrop(this, panel()->geometry(), progress()); }

} // namespace orvel
