// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/quick_add.h"

#include "models/iso_time.h"
#include "models/schedule/duration.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <string_view>

namespace orvel {

namespace {

// Words are compared in ASCII lower case; the tables are English whatever the locale.
struct Name {
    std::u16string_view word;
    int value;
};

// Matched as whole words, so "sept" is read but "septem" is not.
constexpr std::array<Name, 24> monthNames{{
    {u"jan", 1}, {u"january", 1}, {u"feb", 2}, {u"february", 2}, {u"mar", 3}, {u"march", 3},
    {u"apr", 4}, {u"april", 4}, {u"may", 5}, {u"jun", 6}, {u"june", 6}, {u"jul", 7},
    {u"july", 7}, {u"aug", 8}, {u"august", 8}, {u"sep", 9}, {u"sept", 9}, {u"september", 9},
    {u"oct", 10}, {u"october", 10}, {u"nov", 11}, {u"november", 11}, {u"dec", 12},
    {u"december", 12},
}};

// Full names only, so "sat" and "sun" stay ordinary words. The numbers are those of
// QDate::dayOfWeek(), Monday 1 to Sunday 7, which weekdayFromToday() counts with.
constexpr std::array<Name, 7> weekdayNames{{
    {u"monday", 1}, {u"tuesday", 2}, {u"wednesday", 3}, {u"thursday", 4}, {u"friday", 5},
    {u"saturday", 6}, {u"sunday", 7},
}};

// Indexed by month() - 1, so the order is fixed.
constexpr std::array<std::u16string_view, 12> monthShort{
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr std::array<std::u16string_view, 7> weekdayShort{
    u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};

QString fromView(std::u16string_view text)
{
    // QChar has the size and layout of char16_t; the characters are copied into the QString.
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::optional<int> lookUp(const auto& table, const QString& word)
{
    for (const Name& name : table) {
        if (word == fromView(name.word))
            return name.value;
    }
    return std::nullopt;
}

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit() would also accept digits of other scripts, for which the subtraction of
    // u'0' in smallNumber() gives wrong values.
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool allDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// A small whole number of at most `maxDigits` ASCII digits.
std::optional<int> smallNumber(QStringView text, int maxDigits = 2)
{
    // The length limit also keeps the sum below from overflowing. Leading zeros count as digits:
    // "07" is 7, while "007" is refused at the default limit.
    if (!allDigits(text) || text.size() > maxDigits)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

struct Token {
    // start and end are offsets into the original text, not into lower.
    qsizetype start = 0;
    qsizetype end = 0;  // past the word, trailing commas and semicolons left out
    QString lower;      // ASCII-lowered word, for matching
    // Set when the token overlaps a span the caller wants kept as plain text; usable() then
    // refuses it to the matchers.
    bool literal = false;
};

// Splits at white space. "Buy milk, tomorrow" gives the ranges 0-3, 4-8 and 10-18: the comma at 8
// belongs to no token.
QList<Token> tokenize(const QString& text, const QList<QuickAddSpan>& literal)
{
    QList<Token> tokens;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        while (pos < size && text[pos].isSpace())
            ++pos;
        if (pos >= size)
            break;
        Token token;
        token.start = pos;
        while (pos < size && !text[pos].isSpace())
            ++pos;
        token.end = pos;
        while (token.end > token.start
               && (text[token.end - 1] == QLatin1Char(',') || text[token.end - 1] == QLatin1Char(';')))
            --token.end;
        // A word made of commas and semicolons alone gives no token; pos is already past it, so
        // the loop still advances.
        if (token.end == token.start)
            continue;
        // Lowering can change the length of non-ASCII text, which is why matchers cut pieces out
        // of the original text by offset.
        token.lower = text.mid(token.start, token.end - token.start).toLower();
        for (const QuickAddSpan& span : literal) {
            // Overlap of two half-open ranges. It tests against pos and not token.end, so a span
            // that covers only the trailing comma also makes the word literal.
            if (token.start < span.start + span.length && span.start < pos)
                token.literal = true;
        }
        tokens.append(token);
    }
    return tokens;
}

// What a matcher read: the number of tokens and the piece (its span filled in later).
struct Match {
    // Counts lead words such as "on" as well. It must be at least 1, because parseQuickAdd() moves
    // on by this amount.
    int count = 0;
    QuickAddPiece piece;
};

// Holds the matchers, each of which tries to read one kind of piece at a token and returns nothing
// if it cannot. They change no state, so they can be tried in any order and repeated; spans and
// duplicates are left to parseQuickAdd(). Text, tokens and groups are held by reference and must
// outlive the reader.
class Reader {
public:
    Reader(const QString& text, const QList<Token>& tokens, const QDateTime& now,
           const QList<Category>& groups)
        : m_text(text)
        , m_tokens(tokens)
        , m_now(now.toLocalTime())
        , m_today(m_now.date())
        , m_groups(groups)
    {
    }

    // The longest reading that starts at token i.
    std::optional<Match> at(int i) const
    {
        // The first word picks the matcher, and a lead word's answer is final: "on 9:30" gives
        // nothing at "on". The caller then moves one token on and reads "9:30" by itself. The
        // caller must not pass a literal token, since not every matcher checks token i.
        const QString& word = m_tokens[i].lower;
        if (word == u"remind")
            return reminder(i);
        // A unit is demanded here, so "for 2" at the end of a text is not taken as two of
        // anything.
        if (word == u"for")
            return withLead(i, estimate(i + 1, true));
        if (word == u"on")
            return withLead(i, date(i + 1));
        if (word == u"at")
            return withLead(i, time(i + 1, true));
        if (word.startsWith(QLatin1Char('~')))
            return tildeEstimate(i);
        if (word.startsWith(QLatin1Char('!')))
            return priority(i);
        if (word.startsWith(QLatin1Char('#')))
            return group(i);
        // Dates are tried before times, without any lead word; a bare number is read as a time
        // only after "at".
        if (auto found = date(i))
            return found;
        return time(i, false);
    }

    // Gives "Today", "Tomorrow" or, for example, "Fri, May 31", with ", 2024" added when that is
    // not the current year. The date must be valid: an invalid one has weekday and month 0, and
    // the table index would wrap around.
    QString dateLabel(QDate date) const
    {
        if (date == m_today)
            return QStringLiteral("Today");
        if (date == m_today.addDays(1))
            return QStringLiteral("Tomorrow");
        QString label = fromView(weekdayShort[static_cast<std::size_t>(date.dayOfWeek() - 1)])
            + QStringLiteral(", ") + fromView(monthShort[static_cast<std::size_t>(date.month() - 1)])
            + QLatin1Char(' ') + QString::number(date.day());
        if (date.year() != m_today.year())
            label += QStringLiteral(", ") + QString::number(date.year());
        return label;
    }

    const QDateTime& now() const { return m_now; }
    QDate today() const { return m_today; }

private:
    // False past the last token too, so matchers may probe i + 1 or i + 2 freely. word() has no
    // such check and must come after it.
    bool usable(int i) const { return i < m_tokens.size() && !m_tokens[i].literal; }
    const QString& word(int i) const { return m_tokens[i].lower; }

    static std::optional<Match> withLead(int, std::optional<Match> inner)
    {
        if (!inner)
            return std::nullopt;
        // Counts the lead word in, so that it leaves the title together with what it introduces.
        ++inner->count;
        return inner;
    }

    // ---- dates ----------------------------------------------------------------------------

    Match datePiece(int count, QDate date) const
    {
        Match match{count, {}};
        match.piece.kind = QuickAddKind::Date;
        match.piece.date = date;
        match.piece.label = dateLabel(date);
        return match;
    }

    // The next month/day to come, counting today; nothing for a day no year has.
    std::optional<QDate> nextMonthDay(int month, int day) const
    {
        if (day < 1 || day > 31)
            return std::nullopt;
        // Eight years ahead are enough for February 29 even across a century without a leap day:
        // from March 2096 the next one is in 2104. A day such as February 30 fails in each year
        // and gives nothing.
        for (int year = m_today.year(); year <= m_today.year() + 8; ++year) {
            const QDate candidate(year, month, day);
            if (candidate.isValid() && candidate >= m_today)
                return candidate;
        }
        return std::nullopt;
    }

    // Reads "5" and "5th" alike and does not check that the suffix suits the number. The result
    // can be 0 to 99; nextMonthDay() checks the range.
    static std::optional<int> dayOfMonth(const QString& text)
    {
        QStringView digits(text);
        for (const char* suffix : {"st", "nd", "rd", "th"}) {
            if (digits.endsWith(QLatin1String(suffix))) {
                digits.chop(2);
                break;
            }
        }
        return smallNumber(digits);
    }

    QDate weekdayFromToday(int weekday) const
    {
        // Gives 0 to 6 days ahead, today included. On a Wednesday (3), "monday" (1) is (1 - 3 + 7)
        // % 7 = 5 days away. Adding 7 first keeps the remainder from being negative.
        return m_today.addDays((weekday - m_today.dayOfWeek() + 7) % 7);
    }

    std::optional<Match> date(int i) const
    {
        if (!usable(i))
            return std::nullopt;
        const QString& first = word(i);
        if (first == u"today")
            return datePiece(1, m_today);
        if (first == u"tomorrow")
            return datePiece(1, m_today.addDays(1));
        if (first == u"tonight") {
            // Stays a Date piece that also carries a time, so a separate time such as "9pm" is
            // still accepted and replaces the 20:00.
            Match match = datePiece(1, m_today);
            match.piece.time = QTime(20, 0);
            match.piece.label = QStringLiteral("Tonight");
            return match;
        }
        if (const auto weekday = lookUp(weekdayNames, first))
            return datePiece(1, weekdayFromToday(*weekday));
        if (first == u"next" && usable(i + 1)) {
            if (const auto weekday = lookUp(weekdayNames, word(i + 1)))
                return datePiece(2, weekdayFromToday(*weekday).addDays(7));
        }
        if (first == u"in" && usable(i + 1) && usable(i + 2)) {
            const QString& amount = word(i + 1);
            const std::optional<int> count = (amount == u"a" || amount == u"an")
                ? std::optional<int>(1) : smallNumber(amount, 4);
            const QString& unit = word(i + 2);
            int perUnit = 0;
            if (unit == u"day" || unit == u"days")
                perUnit = 1;
            else if (unit == u"week" || unit == u"weeks")
                perUnit = 7;
            // Reads "in 3 days" and "in a week". Amounts have at most four digits, and the product
            // is computed in 64 bits.
            if (count && perUnit > 0)
                return datePiece(3, m_today.addDays(static_cast<qint64>(*count) * perUnit));
        }
        // The shape is checked before Qt parses it. An impossible date such as 2024-02-30 ends the
        // search here; a past date is accepted as written, unlike "Mar 5", which moves to the next
        // year.
        if (first.size() == 10 && first[4] == QLatin1Char('-') && first[7] == QLatin1Char('-')
            && allDigits(QStringView(first).left(4)) && allDigits(QStringView(first).mid(5, 2))
            && allDigits(QStringView(first).mid(8, 2))) {
            const QDate iso = QDate::fromString(first, Qt::ISODate);
            if (iso.isValid())
                return datePiece(1, iso);
            return std::nullopt;
        }
        if (usable(i + 1)) {
            // "Mar 5" and "5 Mar".
            if (const auto month = lookUp(monthNames, first)) {
                // If no day follows, the word stays text: in "may be late", "be" is not a number
                // and nothing is read.
                if (const auto day = dayOfMonth(word(i + 1))) {
                    if (const auto found = nextMonthDay(*month, *day))
                        return datePiece(2, *found);
                }
            }
            if (const auto day = dayOfMonth(first)) {
                if (const auto month = lookUp(monthNames, word(i + 1))) {
                    if (const auto found = nextMonthDay(*month, *day))
                        return datePiece(2, *found);
                }
            }
        }
        return std::nullopt;
    }

    // ---- times ----------------------------------------------------------------------------

    static Match timePiece(int count, QTime time)
    {
        Match match{count, {}};
        match.piece.kind = QuickAddKind::Time;
        match.piece.time = time;
        match.piece.label = time.toString(QStringLiteral("HH:mm"));
        return match;
    }

    // "9", "9:30", "9.30" split into hour and minute; the separator is ":" or ".".
    static std::optional<std::pair<int, int>> hourMinute(QStringView text, bool dotAllowed)
    {
        // A colon wins over a dot. The hour is not range-checked here because callers use
        // different clocks, and minutes need two digits, so "9:5" is refused.
        qsizetype separator = text.indexOf(QLatin1Char(':'));
        if (separator < 0 && dotAllowed)
            separator = text.indexOf(QLatin1Char('.'));
        if (separator < 0) {
            const auto hour = smallNumber(text);
            return hour ? std::optional(std::pair{*hour, 0}) : std::nullopt;
        }
        const auto hour = smallNumber(text.left(separator));
        const QStringView minutes = text.mid(separator + 1);
        if (!hour || minutes.size() != 2)
            return std::nullopt;
        const auto minute = smallNumber(minutes);
        if (!minute || *minute > 59)
            return std::nullopt;
        return std::pair{*hour, *minute};
    }

    static std::optional<QTime> twelveHour(std::pair<int, int> hm, bool pm)
    {
        if (hm.first < 1 || hm.first > 12)
            return std::nullopt;
        // The remainder maps 12 to 0 before the afternoon is added: 12am is 00:00, 12pm is 12:00
        // and 5pm is 17:00.
        return QTime(hm.first % 12 + (pm ? 12 : 0), hm.second);
    }

    // Writes *pm only when it returns true.
    static bool isMeridiem(const QString& text, bool* pm)
    {
        if (text == u"am" || text == u"a.m.") {
            *pm = false;
            return true;
        }
        if (text == u"pm" || text == u"p.m.") {
            *pm = true;
            return true;
        }
        return false;
    }

    // A time at token i; `afterAt` also reads a bare hour (see the header on "at 5").
    std::optional<Match> time(int i, bool afterAt) const
    {
        if (!usable(i))
            return std::nullopt;
        const QString& first = word(i);
        bool pm = false;
        // "9am", "5.30pm", "9:30pm".
        if (first.size() > 2 && isMeridiem(first.right(2), &pm)) {
            if (const auto hm = hourMinute(QStringView(first).chopped(2), true)) {
                if (const auto found = twelveHour(*hm, pm))
                    return timePiece(1, *found);
            }
            return std::nullopt;
        }
        // "9 am", "5.30 pm".
        if (usable(i + 1) && isMeridiem(word(i + 1), &pm)) {
            // A failure here does not end the search: "17:30 pm" goes on to the 24-hour reading
            // and leaves "pm" in the title.
            if (const auto hm = hourMinute(first, true)) {
                if (const auto found = twelveHour(*hm, pm))
                    return timePiece(2, *found);
            }
        }
        // "17h", "17h30".
        if (const qsizetype h = first.indexOf(QLatin1Char('h')); h > 0) {
            const auto hour = smallNumber(QStringView(first).left(h));
            const QStringView rest = QStringView(first).mid(h + 1);
            // Plain ints rather than an optional: g++ 12 at -O2 warns of an uninitialised read.
            int minute = 0;
            bool minuteRead = rest.isEmpty();
            if (rest.size() == 2) {
                if (const auto number = smallNumber(rest)) {
                    minute = *number;
                    minuteRead = true;
                }
            }
            if (hour && *hour <= 23 && minuteRead && minute <= 59)
                return timePiece(1, QTime(*hour, minute));
            return std::nullopt;
        }
        // "9:30", "17:45": the 24-hour clock.
        if (first.contains(QLatin1Char(':'))) {
            const auto hm = hourMinute(first, false);
            if (hm && hm->first <= 23)
                return timePiece(1, QTime(hm->first, hm->second));
            return std::nullopt;
        }
        if (afterAt) {
            const auto hour = smallNumber(first);
            // Hours 1 to 7 are taken as afternoon: "at 5" is 17:00 and "at 7" is 19:00, but "at 8"
            // is 08:00 and "at 0" is midnight.
            if (hour && *hour <= 23)
                return timePiece(1, QTime(*hour >= 1 && *hour <= 7 ? *hour + 12 : *hour, 0));
        }
        return std::nullopt;
    }

    // ---- estimates, priority, group -------------------------------------------------------

    // The longest run of up to three words from token i that reads as a length of time.
    std::optional<std::pair<int, int>> duration(int i, bool needsUnit, int maxWords = 3) const
    {
        // Longest run first, so that "1h 30m" is not cut short at "1h". The result pairs the
        // number of words used with the minutes.
        for (int count = maxWords; count >= 1; --count) {
            if (!usable(i + count - 1))
                continue;
            bool allUsable = true;
            for (int k = i; k < i + count; ++k)
                allUsable = allUsable && usable(k);
            if (!allUsable)
                continue;
            // Cut from the original text, so the spacing and case the user typed reach
            // parseDuration().
            const QString text = m_text.mid(m_tokens[i].start, m_tokens[i + count - 1].end - m_tokens[i].start);
            // A letter or a colon counts as a unit: "90" is refused, "1:30" passes.
            if (needsUnit && std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetter() || c == QLatin1Char(':'); }))
                continue;
            if (!allDigits(QStringView(text).left(1)))
                continue;
            try {
                // No value, zero minutes and a format error all mean the same here: this run is
                // not a length, so a shorter one is tried.
                if (const auto minutes = parseDuration(text); minutes && *minutes > 0)
                    return std::pair{count, *minutes};
            } catch (const DurationFormatError&) {
            }
        }
        return std::nullopt;
    }

    static Match estimatePiece(int count, int minutes)
    {
        Match match{count, {}};
        match.piece.kind = QuickAddKind::Estimate;
        match.piece.minutes = minutes;
        match.piece.label = QStringLiteral("Estimate ") + formatDuration(minutes);
        return match;
    }

    std::optional<Match> estimate(int i, bool needsUnit) const
    {
        if (const auto found = duration(i, needsUnit))
            return estimatePiece(found->first, found->second);
        return std::nullopt;
    }

    std::optional<Match> tildeEstimate(int i) const
    {
        const QString rest = m_tokens[i].lower.mid(1);
        if (rest.isEmpty()) {
            // A tilde standing alone makes the unit unnecessary; the tilde itself is the extra
            // token in the count.
            if (const auto found = duration(i + 1, false))
                return estimatePiece(found->first + 1, found->second);
            return std::nullopt;
        }
        // "~1h 30m": the first word carries the tilde, later words may follow.
        for (int more = 2; more >= 0; --more) {
            bool allUsable = true;
            for (int k = i + 1; k <= i + more; ++k)
                allUsable = allUsable && usable(k);
            if (!allUsable)
                continue;
            const qsizetype from = m_tokens[i].start + 1;
            const QString text = m_text.mid(from, m_tokens[i + more].end - from);
            // Each run starts with the same character, so a shorter one could not pass either.
            if (!allDigits(QStringView(text).left(1)))
                return std::nullopt;
            try {
                if (const auto minutes = parseDuration(text); minutes && *minutes > 0)
                    return estimatePiece(more + 1, *minutes);
            } catch (const DurationFormatError&) {
            }
        }
        return std::nullopt;
    }

    std::optional<Match> priority(int i) const
    {
        const QString level = word(i).mid(1);
        int value = 0;
        if (level == u"high" || level == u"3")
            value = 3;
        else if (level == u"medium" || level == u"med" || level == u"2")
            value = 2;
        else if (level == u"low" || level == u"1")
            value = 1;
        // "!" alone, or "!!!", names no level and stays in the title.
        if (value == 0)
            return std::nullopt;
        Match match{1, {}};
        match.piece.kind = QuickAddKind::Priority;
        match.piece.priority = value;
        match.piece.label = value == 3 ? QStringLiteral("High priority")
            : value == 2               ? QStringLiteral("Medium priority")
                                       : QStringLiteral("Low priority");
        return match;
    }

    const Category* findGroup(const QString& typed) const
    {
        const QString name = typed.trimmed();
        if (name.isEmpty())
            return nullptr;
        // Splits at the last slash, so "A/B/C" looks for a group "C" whose parent is named "A/B".
        // Without a slash the first group of that name wins, whatever its parent. The pointer
        // returned points into m_groups.
        const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
        for (const Category& group : m_groups) {
            if (slash < 0) {
                if (group.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &group;
                continue;
            }
            const QString parent = name.left(slash).trimmed();
            const QString leaf = name.mid(slash + 1).trimmed();
            if (group.parentName && group.parentName->compare(parent, Qt::CaseInsensitive) == 0
                && group.name.compare(leaf, Qt::CaseInsensitive) == 0)
                return &group;
        }
        // A name that itself holds a slash.
        if (slash >= 0) {
            for (const Category& group : m_groups) {
                if (group.name.compare(name, Qt::CaseInsensitive) == 0)
                    return &group;
            }
        }
        return nullptr;
    }

    std::optional<Match> group(int i) const
    {
        if (m_tokens[i].lower.size() < 2)
            return std::nullopt;
        // The longest run of words that names a group: "#Deep Work".
        for (int count = 4; count >= 1; --count) {
            bool allUsable = true;
            for (int k = i + 1; k < i + count; ++k)
                allUsable = allUsable && usable(k);
            // Also keeps the index i + count - 1 below within the token list.
            if (!allUsable)
                continue;
            const qsizetype from = m_tokens[i].start + 1;
            const QString typed = m_text.mid(from, m_tokens[i + count - 1].end - from);
            if (const Category* found = findGroup(typed)) {
                Match match{count, {}};
                match.piece.kind = QuickAddKind::Group;
                match.piece.groupId = found->id;
                match.piece.groupName = found->pathLabel();
                match.piece.label = found->pathLabel();
                return match;
            }
        }
        Match match{1, {}};
        match.piece.kind = QuickAddKind::Group;
        // An unknown group still yields a piece, so its label can be shown, but it is not taken:
        // its words stay in the title, and a later "#" word may still set the group.
        match.piece.taken = false;
        match.piece.groupName = m_text.mid(m_tokens[i].start + 1, m_tokens[i].end - m_tokens[i].start - 1);
        match.piece.label = QStringLiteral("No group \"") + match.piece.groupName + QLatin1Char('"');
        return match;
    }

    // ---- reminders ------------------------------------------------------------------------

    std::optional<Match> reminder(int i) const
    {
        int next = i + 1;
        if (usable(next) && word(next) == u"me")
            ++next;
        if (!usable(next))
            return std::nullopt;
        Match match{0, {}};
        match.piece.kind = QuickAddKind::Reminder;
        if (word(next) == u"at") {
            const auto found = time(next + 1, true);
            if (!found)
                return std::nullopt;
            // Counts from "remind" to the last word of the time. "remind me at 9 am" has next = 2
            // and a time of two words: 2 + 1 + 2 - 0 = 5.
            match.count = next + 1 + found->count - i;
            match.piece.remindTime = found->piece.time;
            match.piece.label = QStringLiteral("Reminder at ") + found->piece.label;
            return match;
        }
        for (int words = 3; words >= 1; --words) {
            const auto found = duration(next, false, words);
            // duration() may settle for fewer words than it was allowed. The count has to match
            // exactly, or "before" would be looked for in the wrong place.
            if (!found || found->first != words || !usable(next + words) || word(next + words) != u"before")
                continue;
            match.count = next + words + 1 - i;
            match.piece.minutes = found->second;
            match.piece.label = QStringLiteral("Reminder ") + formatDuration(found->second) + QStringLiteral(" before");
            return match;
        }
        return std::nullopt;
    }

    const QString& m_text;
    const QList<Token>& m_tokens;
    // Declared before m_today, which is initialised from it.
    QDateTime m_now;
    QDate m_today;
    const QList<Category>& m_groups;
};

} // namespace

// Works in passes over one token list. First it collects pieces from left to right, then settles
// date, time and the other fields, then places reminders, which need the settled due date, and
// last builds the title from what was not taken. The order matters: a reminder may stand before
// the date it depends on, and a reminder without a due date gives its words back to the title.
QuickAdd parseQuickAdd(const QString& text, const QDateTime& now, const QList<Category>& groups,
                       const QList<QuickAddSpan>& literal)
{
    const QList<Token> tokens = tokenize(text, literal);
    const Reader reader(text, tokens, now, groups);

    QuickAdd result;
    // Indexed by the numeric value of QuickAddKind, so it must have room for each enumerator.
    bool seen[6] = {};
    QList<bool> removed(text.size(), false);
    for (int i = 0; i < tokens.size();) {
        std::optional<Match> match = tokens[i].literal ? std::nullopt : reader.at(i);
        const int kind = match ? static_cast<int>(match->piece.kind) : 0;
        // The first piece of a kind wins and later ones stay in the title; in "tomorrow friday",
        // "friday" is left as text. Reminders may repeat.
        if (!match || (match->piece.kind != QuickAddKind::Reminder && seen[kind])) {
            ++i;
            continue;
        }
        QuickAddPiece piece = std::move(match->piece);
        piece.span = {tokens[i].start, tokens[i + match->count - 1].end - tokens[i].start};
        if (piece.taken && piece.kind != QuickAddKind::Reminder)
            seen[kind] = true;
        result.pieces.append(std::move(piece));
        i += match->count;
    }

    // Settle the task's fields; an explicit time beats the one "tonight" implies.
    std::optional<QTime> dueTime;
    for (const QuickAddPiece& piece : std::as_const(result.pieces)) {
        switch (piece.kind) {
        case QuickAddKind::Date:
            result.dueDate = piece.date;
            // Fills in only if no time is set yet, while a Time piece overwrites. "tonight 9pm"
            // and "9pm tonight" therefore both give 21:00.
            if (piece.time && !dueTime)
                dueTime = piece.time;
            break;
        case QuickAddKind::Time:
            dueTime = piece.time;
            break;
        case QuickAddKind::Estimate:
            result.estimatedMinutes = piece.minutes;
            break;
        case QuickAddKind::Priority:
            result.priority = piece.priority;
            break;
        case QuickAddKind::Group:
            if (piece.taken)
                result.categoryId = piece.groupId;
            break;
        case QuickAddKind::Reminder:
            break;
        }
    }
    // A time without a date means its next occurrence. At 14:00, "17:00" is today and "9:30" is
    // tomorrow; a time equal to now is tomorrow as well.
    if (dueTime && !result.dueDate)
        result.dueDate = *dueTime > reader.now().time() ? reader.today() : reader.today().addDays(1);
    if (dueTime)
        result.dueTime = dueTime->toString(QStringLiteral("HH:mm"));

    for (QuickAddPiece& piece : result.pieces) {
        if (piece.kind != QuickAddKind::Reminder)
            continue;
        if (piece.remindTime) {
            QDate day = result.dueDate.value_or(reader.today());
            // Without a due date the reminder takes its own next occurrence and leaves the due
            // date unset.
            if (!result.dueDate && *piece.remindTime <= reader.now().time())
                day = day.addDays(1);
            piece.remindAt = localDateTime(day, *piece.remindTime);
        } else if (result.dueDate) {
            // Without a due time the lead counts back from midnight: 30 minutes before May 31 is
            // May 30 at 23:30. minutes is set here, because reminder() fills either remindTime or
            // minutes.
            piece.remindAt = localDateTime(*result.dueDate, dueTime.value_or(QTime(0, 0)))
                                 .addSecs(-60LL * *piece.minutes);
        } else {
            // Keeps the words in the title, since the loop below skips pieces that are not taken.
            piece.taken = false;
            piece.label = QStringLiteral("Reminder needs a due date");
        }
        if (piece.remindAt)
            result.reminderTimes.append(*piece.remindAt);
    }

    for (const QuickAddPiece& piece : std::as_const(result.pieces)) {
        if (!piece.taken)
            continue;
        qsizetype end = piece.span.start + piece.span.length;
        // The token range leaves out trailing punctuation, so it is removed here along with the
        // piece.
        while (end < text.size() && (text[end] == QLatin1Char(',') || text[end] == QLatin1Char(';')))
            ++end;
        for (qsizetype k = piece.span.start; k < end; ++k)
            removed[k] = true;
    }
    QString left;
    left.reserve(text.size());
    for (qsizetype k = 0; k < text.size(); ++k)
        left.append(removed[k] ? QLatin1Char(' ') : text[k]);
    result.title = left.simplified();
    // "Plan trip, tomorrow" leaves a dangling comma.
    while (result.title.endsWith(QLatin1Char(',')) || result.title.endsWith(QLatin1Char(';')))
        result.title.chop(1);
    // Removing a comma can expose a space, as in "Plan , tomorrow".
    result.title = result.title.trimmed();
    return result;
}

// Treats the edit as one replaced stretch between a common prefix and a common suffix. From "Call
// May" to "Call Aunt May" the prefix is 5, the suffix 3 and the shift 5, so the span at 5 moves to
// 10. A span that overlaps the replaced stretch is dropped.
QList<QuickAddSpan> followEdit(const QList<QuickAddSpan>& spans, const QString& before, const QString& after)
{
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The limit keeps the suffix from reusing characters of the prefix: from "aa" to "aaa" the
    // prefix is 2, so the suffix must be 0.
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const qsizetype changedEnd = before.size() - suffix; // end of the replaced stretch in `before`
    const qsizetype shift = after.size() - before.size();
    QList<QuickAddSpan> kept;
    for (const QuickAddSpan& span : spans) {
        if (span.start + span.length <= prefix)
            kept.append(span);
        else if (span.start >= changedEnd)
            kept.append({span.start + shift, span.length});
    }
    return kept;
}

} // namespace orvel
