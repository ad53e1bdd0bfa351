// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/schedule/week_scheduler.h"

#include "models/schedule/schedule_internal.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace orvel {

using namespace schedule_internal;

namespace {

constexpr std::int64_t msPerMinute = LocalTimeCache::msPerMinute;

struct Interval {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// One shown day: its working hours as instants and the stretches of them still free, in
// time order; busy spans come off it already widened by the gap.
struct Day {
    QDate date;
    std::int64_t workStart = 0;
    std::int64_t workEnd = 0;
    std::vector<Interval> free;
    std::int64_t longest = 0; // the longest free stretch

    void reset()
    {
        free.assign(1, {workStart, workEnd});
        longest = workEnd - workStart;
    }

    void take(Interval span)
    {
        if (span.end < span.start || span.end <= workStart || span.start >= workEnd)
            return;
        if (span.end == span.start) {
            // An empty block takes no time, but nothing may be placed across it.
            split(span.start);
            return;
        }
        // The first stretch that ends after the span starts.
        auto it = std::upper_bound(free.begin(), free.end(), span.start,
                                   [](std::int64_t t, const Interval& f) { return t < f.end; });
        bool changed = false;
        while (it != free.end() && it->start < span.end) {
            changed = true;
            const Interval f = *it;
            if (f.start < span.start && f.end > span.end) {
                it->end = span.start;
                free.insert(it + 1, {span.end, f.end});
                break;
            }
            if (f.start < span.start) {
                it->end = span.start;
                ++it;
            } else if (f.end > span.end) {
                it->start = span.end;
                break;
            } else {
                it = free.erase(it);
            }
        }
        if (changed)
            measure();
    }

private:
    void split(std::int64_t t)
    {
        auto it = std::upper_bound(free.begin(), free.end(), t,
                                   [](std::int64_t at, const Interval& f) { return at < f.end; });
        if (it == free.end() || it->start >= t)
            return;
        const Interval f = *it;
        it->end = t;
        free.insert(it + 1, {t, f.end});
        measure();
    }

    void measure()
    {
        longest = 0;
        for (const Interval& f : free)
            longest = std::max(longest, f.end - f.start);
    }
};

std::int64_t floorMinute(std::int64_t t)
{
    const std::int64_t r = t % msPerMinute;
    return r < 0 ? t - r - msPerMinute : t - r;
}

std::int64_t ceilMinute(std::int64_t t)
{
    const std::int64_t f = floorMinute(t);
    return f == t ? t : f + msPerMinute;
}

// A block of one open task on a shown day.
struct Block {
    qsizetype todo = 0;
    Span span;
    int day = 0;
    bool editable = false;
    bool conflict = false;
};

// One placement a pass decided: the task (an index into the input), and its new block.
struct Placement {
    qsizetype todo = 0;
    ScheduleMove::Kind kind = ScheduleMove::Kind::earlier;
    Interval at;
    int day = 0;
};

struct PassResult {
    std::vector<Placement> moves;
    std::vector<std::pair<qsizetype, UnplacedTask::Reason>> unplaced;
};

// Plans passes over one input. The blocks placed by earlier passes are kept as overrides of
// the tasks' windows, so that a pass plans the result of the one before without making new
// task records.
class Scheduler {
public:
    explicit Scheduler(const ScheduleInput& input)
        : m_in(input)
        , m_gap(std::int64_t(std::max(0, input.gapMinutes)) * msPerMinute)
    {
        if (!m_in.firstDay.isValid() || !m_in.now.isValid() || !m_in.hours.isValid())
            return;
        m_now = m_clock.instantOf(m_in.now);
        makeDays();
        for (const CalendarEvent& event : m_in.events) {
            if (!event.startsAt.isValid() || !event.endsAt.isValid())
                continue;
            const Interval span{m_clock.instantOf(event.startsAt), m_clock.instantOf(event.endsAt)};
            if (span.end > span.start)
                m_events.push_back(span);
        }
        m_override.assign(std::size_t(m_in.todos.size()), std::nullopt);
        collectBase();
    }

    PassResult pass()
    {
        PassResult result;
        if (m_days.empty())
            return result;
        collectBlocks();
        markConflicts();
        placeDated(result);
        placeUndated(result);
        for (const Placement& p : result.moves)
            m_override[std::size_t(p.todo)] = std::pair(p.day, p.at.end);
        return result;
    }

    [[nodiscard]] bool overridden(qsizetype todo) const { return m_override[std::size_t(todo)].has_value(); }

    TaskWindow windowAt(const Interval& at, const Todo& todo)
    {
        return TaskWindow{m_clock.localAt(at.start), m_clock.localAt(at.end), int((at.end - at.start) / msPerMinute),
                          false, !todo.estimatedMinutes.has_value()};
    }

private:
    void makeDays()
    {
        const QDate first = LocalTimeCache::localDate(m_in.firstDay);
        const int count = std::max(0, m_in.dayCount);
        m_firstJulian = first.toJulianDay();
        m_dayOf.assign(std::size_t(count), -1);
        for (int i = 0; i < count; ++i) {
            const QDate date = first.addDays(i);
            if (!m_in.showWeekend && count >= 2 && date.dayOfWeek() >= Qt::Saturday)
                continue;
            m_dayOf[std::size_t(i)] = int(m_days.size());
            Day& day = m_days.emplace_back();
            day.date = date;
            day.workStart = m_clock.instantAt(date, m_in.hours.start);
            day.workEnd = m_clock.instantAt(date, m_in.hours.end);
            day.reset();
        }
    }

    // The blocks of the input as they are, and which tasks may change: once per input.
    void collectBase()
    {
        m_base.assign(std::size_t(m_in.todos.size()), std::nullopt);
        m_mayEdit.assign(std::size_t(m_in.todos.size()), 0);
        for (qsizetype i = 0; i < m_in.todos.size(); ++i) {
            const Todo& todo = m_in.todos[i];
            if (todo.completed)
                continue;
            m_mayEdit[std::size_t(i)] = todo.canEdit() ? 1 : 0;
            if (!todo.dueDate || !todo.dueDate->isValid())
                continue;
            const auto minute = dueMinuteOfDay(todo);
            // Tasks without a due time live in the all-day strip, not on the hours.
            if (!minute)
                continue;
            const auto offset = todo.dueDate->toJulianDay() - m_firstJulian;
            if (offset < 0 || offset >= std::int64_t(m_dayOf.size()) || m_dayOf[std::size_t(offset)] < 0)
                continue;
            Block block;
            block.todo = i;
            block.span = spanFor(todo, minute, m_clock);
            block.day = m_dayOf[std::size_t(offset)];
            block.editable = m_mayEdit[std::size_t(i)] && block.span.start >= m_now;
            m_base[std::size_t(i)] = block;
        }
    }

    void collectBlocks()
    {
        m_blocks.clear();
        for (qsizetype i = 0; i < m_in.todos.size(); ++i) {
            if (const auto& placed = m_override[std::size_t(i)]) {
                Block block;
                block.todo = i;
                block.span.minutes = windowMinutes(m_in.todos[i]);
                block.span.deadline = placed->second;
                block.span.start = placed->second - std::int64_t(block.span.minutes) * msPerMinute;
                block.day = placed->first;
                block.editable = true;
                m_blocks.push_back(block);
            } else if (const auto& base = m_base[std::size_t(i)]) {
                m_blocks.push_back(*base);
            }
        }
    }

    [[nodiscard]] bool insideHours(const Block& block) const
    {
        const Day& day = m_days[std::size_t(block.day)];
        return block.span.start >= day.workStart && block.span.deadline <= day.workEnd;
    }

    // Which blocks have to move. Of two open blocks that overlap (or come within the gap of
    // each other) the one with the earlier deadline gives way, as the placing would put it
    // before the other; on equal deadlines the one earlier in the list. A block that overlaps
    // an event or a block that cannot move has to move itself.
    void markConflicts()
    {
        struct Item {
            Interval span;
            qsizetype block = -1; // -1 for an event
        };
        std::vector<Item> items;
        items.reserve(m_blocks.size() + m_events.size());
        for (std::size_t i = 0; i < m_blocks.size(); ++i)
            items.push_back({{m_blocks[i].span.start, m_blocks[i].span.deadline}, qsizetype(i)});
        for (const Interval& e : m_events)
            items.push_back({e, -1});
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.span.start != b.span.start)
                return a.span.start < b.span.start;
            if (a.span.end != b.span.end)
                return a.span.end < b.span.end;
            return a.block < b.block;
        });
        // Gives way: true when block a has to move for b.
        const auto yields = [&](const Block& a, const Block& b) {
            if (!b.editable)
                return true;
            if (a.span.deadline != b.span.deadline)
                return a.span.deadline < b.span.deadline;
            return a.todo < b.todo;
        };
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& a = items[i];
            for (std::size_t j = i + 1; j < items.size() && items[j].span.start < a.span.end + m_gap; ++j) {
                const Item& b = items[j];
                if (!clashes(a.span, b.span) || (a.block < 0 && b.block < 0))
                    continue;
                if (a.block < 0 || b.block < 0) {
                    m_blocks[std::size_t(a.block < 0 ? b.block : a.block)].conflict = true;
                    continue;
                }
                Block& x = m_blocks[std::size_t(a.block)];
                Block& y = m_blocks[std::size_t(b.block)];
                if (yields(x, y))
                    x.conflict = true;
                if (yields(y, x))
                    y.conflict = true;
            }
        }
    }

    // Two spans overlap or come within the gap of each other; an empty span only clashes
    // strictly inside the other (or within the gap of it).
    [[nodiscard]] bool clashes(const Interval& a, const Interval& b) const
    {
        return a.start < b.end + m_gap && b.start < a.end + m_gap && (a.end > a.start || b.end > b.start);
    }

    void occupy(Interval span)
    {
        const Interval wide{span.start - m_gap, span.end + m_gap};
        for (Day& day : m_days)
            day.take(wide);
    }

    // The instant a due date and time written from t reads back as: t itself, except in the
    // second pass of a repeated hour, which reads as the first.
    std::int64_t readBack(std::int64_t t)
    {
        const QDateTime local = m_clock.localAt(t);
        const QTime time = local.time();
        return m_clock.instantAt(local.date(), time.hour() * 60 + time.minute());
    }

    // The latest place of minutes length ending by deadline, inside one day's free time.
    std::optional<Interval> latestFit(std::int64_t deadline, int minutes, int& dayIndex)
    {
        const std::int64_t length = std::int64_t(minutes) * msPerMinute;
        for (auto d = m_days.rbegin(); d != m_days.rend(); ++d) {
            dayIndex = int(m_days.rend() - d) - 1;
            if (d->workStart >= deadline)
                continue;
            const std::int64_t low = std::max(d->workStart, m_now);
            const std::int64_t high = std::min(d->workEnd, deadline);
            if (high - low < length || d->longest < length)
                continue;
            for (auto f = d->free.rbegin(); f != d->free.rend(); ++f) {
                if (f->start >= high)
                    continue;
                if (f->end <= low)
                    break;
                const std::int64_t from = std::max(f->start, low);
                std::int64_t end = floorMinute(std::min(f->end, high));
                if (end - length < from)
                    continue;
                const std::int64_t back = readBack(end);
                if (back != end)
                    end = back;
                if (end - length >= from && end <= std::min(f->end, high))
                    return Interval{end - length, end};
            }
        }
        return std::nullopt;
    }

    // The earliest place of minutes length from now, inside one day's free time.
    std::optional<Interval> earliestFit(int minutes, int& dayIndex)
    {
        const std::int64_t length = std::int64_t(minutes) * msPerMinute;
        dayIndex = -1;
        for (Day& d : m_days) {
            ++dayIndex;
            if (d.workEnd <= m_now || d.longest < length)
                continue;
            for (const Interval& f : d.free) {
                const std::int64_t to = f.end;
                std::int64_t start = ceilMinute(std::max({f.start, d.workStart, m_now}));
                while (start + length <= to) {
                    const std::int64_t end = start + length;
                    const std::int64_t back = readBack(end);
                    if (back == end)
                        return Interval{start, end};
                    start += end - back;
                }
            }
        }
        return std::nullopt;
    }

    // Places the blocks that have to move, latest deadline first. A block that finds no place
    // stays where it is and is reported, and the blocks placed after it keep clear of it;
    // the blocks placed before it may lie over it (the passes sort out what the next
    // planning would move).
    void placeDated(PassResult& result)
    {
        for (Day& day : m_days)
            day.reset();
        std::vector<std::size_t> moving;
        for (std::size_t i = 0; i < m_blocks.size(); ++i) {
            const Block& block = m_blocks[i];
            if (block.editable && (block.conflict || !insideHours(block)))
                moving.push_back(i);
            else
                occupy({block.span.start, block.span.deadline});
        }
        for (const Interval& e : m_events)
            occupy(e);
        std::stable_sort(moving.begin(), moving.end(), [&](std::size_t a, std::size_t b) {
            return m_blocks[a].span.deadline > m_blocks[b].span.deadline;
        });
        std::vector<std::size_t> stuck;
        for (std::size_t turn = 0; turn < moving.size(); ++turn) {
            const Block& block = m_blocks[moving[turn]];
            int day = 0;
            const auto fit = latestFit(block.span.deadline, block.span.minutes, day);
            if (!fit) {
                occupy({block.span.start, block.span.deadline});
                stuck.push_back(moving[turn]);
                continue;
            }
            occupy(*fit);
            if (fit->start != block.span.start || fit->end != block.span.deadline)
                result.moves.push_back({block.todo, ScheduleMove::Kind::earlier, *fit, day});
        }
        std::stable_sort(stuck.begin(), stuck.end(), [&](std::size_t a, std::size_t b) {
            return m_blocks[a].span.deadline < m_blocks[b].span.deadline;
        });
        for (const std::size_t i : stuck)
            result.unplaced.emplace_back(m_blocks[i].todo, UnplacedTask::Reason::beforeDeadline);
    }

    void placeUndated(PassResult& result)
    {
        std::vector<qsizetype> undated;
        for (qsizetype i = 0; i < m_in.todos.size(); ++i) {
            const Todo& todo = m_in.todos[i];
            if (m_mayEdit[std::size_t(i)] && (!todo.dueDate || !todo.dueDate->isValid()) && !m_override[std::size_t(i)])
                undated.push_back(i);
        }
        std::stable_sort(undated.begin(), undated.end(), [&](qsizetype a, qsizetype b) {
            return m_in.todos[a].priority > m_in.todos[b].priority;
        });
        for (const qsizetype i : undated) {
            const Todo& todo = m_in.todos[i];
            int day = 0;
            const auto fit = earliestFit(windowMinutes(todo), day);
            if (!fit) {
                result.unplaced.emplace_back(i, UnplacedTask::Reason::inRange);
                continue;
            }
            occupy(*fit);
            result.moves.push_back({i, ScheduleMove::Kind::scheduled, *fit, day});
        }
    }

    const ScheduleInput& m_in;
    const std::int64_t m_gap;
    LocalTimeCache m_clock;
    std::int64_t m_now = 0;
    std::int64_t m_firstJulian = 0;
    std::vector<int> m_dayOf; // planned day -> shown day, or -1
    std::vector<Day> m_days;
    std::vector<Block> m_blocks;
    std::vector<Interval> m_events;
    // Per task: the shown day and the deadline an earlier pass gave it.
    std::vector<std::optional<std::pair<int, std::int64_t>>> m_override;
    std::vector<std::optional<Block>> m_base;
    std::vector<char> m_mayEdit; // open and the user may change it
};

std::optional<int> readClock(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int hour = match.captured(1).toInt();
    const int minute = match.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return hour * 60 + minute;
}

QString clockText(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<WorkingHours> parseWorkingHours(const QString& text)
{
    const auto parts = text.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return std::nullopt;
    const auto start = readClock(parts[0]);
    const auto end = readClock(parts[1]);
    if (!start || !end)
        return std::nullopt;
    const WorkingHours hours{*start, *end};
    return hours.isValid() ? std::optional(hours) : std::nullopt;
}

QString workingHoursText(const WorkingHours& hours)
{
    return clockText(hours.start) + QLatin1Char('-') + clockText(hours.end);
}

int ScheduleProposal::earlierCount() const
{
    return int(std::count_if(moves.begin(), moves.end(),
                             [](const ScheduleMove& m) { return m.kind == ScheduleMove::Kind::earlier; }));
}

int ScheduleProposal::scheduledCount() const
{
    return int(moves.size()) - earlierCount();
}

QString proposalSummary(const ScheduleProposal& proposal)
{
    const auto tasks = [](int n) { return n == 1 ? QStringLiteral("1 task") : QStringLiteral("%1 tasks").arg(n); };
    const int earlier = proposal.earlierCount();
    const int scheduled = proposal.scheduledCount();
    int late = 0;
    int outside = 0;
    for (const UnplacedTask& u : proposal.unplaced)
        ++(u.reason == UnplacedTask::Reason::beforeDeadline ? late : outside);
    QStringList parts;
    if (earlier > 0)
        parts.append(QStringLiteral("moves %1 earlier").arg(tasks(earlier)));
    if (scheduled > 0)
        parts.append(scheduled == 1 ? QStringLiteral("schedules 1 undated task")
                                    : QStringLiteral("schedules %1 undated tasks").arg(scheduled));
    if (late > 0)
        parts.append(late == 1 ? QStringLiteral("1 cannot fit before its deadline")
                               : QStringLiteral("%1 cannot fit before their deadlines").arg(late));
    if (outside > 0)
        parts.append(outside == 1 ? QStringLiteral("1 undated task does not fit")
                                  : QStringLiteral("%1 undated tasks do not fit").arg(outside));
    if (parts.isEmpty())
        return QStringLiteral("Nothing to plan: every task has its place");
    QString line = parts.join(QStringLiteral(" · "));
    line[0] = line[0].toUpper();
    return line;
}

QString unplacedReasonText(UnplacedTask::Reason reason)
{
    return reason == UnplacedTask::Reason::beforeDeadline ? QStringLiteral("no free time before its deadline")
                                                          : QStringLiteral("no free time in this range");
}

ScheduleProposal planSchedule(const ScheduleInput& input)
{
    // A block placed by one pass may sit on a block that found no place and stayed, and a
    // block that stayed may find room once others have moved: passes repeat on their own
    // result until one moves nothing, so that planning the result again proposes nothing.
    // Every pass only moves blocks earlier, so this ends; on a week with far more work than
    // working time it can take many passes, and the cap keeps the time bounded there (a
    // second planning of such a week may then still move a few blocks earlier).
    constexpr int maxPasses = 8;
    Scheduler scheduler(input);
    std::vector<std::optional<Placement>> taken(std::size_t(input.todos.size()));
    PassResult last;
    for (int pass = 0; pass < maxPasses; ++pass) {
        last = scheduler.pass();
        if (last.moves.empty())
            break;
        for (const Placement& p : last.moves) {
            auto& slot = taken[std::size_t(p.todo)];
            if (slot)
                slot->at = p.at;
            else
                slot = p;
        }
    }
    ScheduleProposal proposal;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        if (!taken[i])
            continue;
        const Todo& todo = input.todos[qsizetype(i)];
        const Placement& p = *taken[i];
        proposal.moves.append({todo, p.kind,
                               p.kind == ScheduleMove::Kind::earlier ? windowFor(todo) : std::nullopt,
                               scheduler.windowAt(p.at, todo)});
    }
    std::sort(proposal.moves.begin(), proposal.moves.end(), [](const ScheduleMove& a, const ScheduleMove& b) {
        if (a.to.start != b.to.start)
            return a.to.start < b.to.start;
        return a.todo.id < b.todo.id;
    });
    for (const auto& [todo, reason] : last.unplaced)
        proposal.unplaced.append({input.todos[todo], reason});
    return proposal;
}

QDate moveDueDate(const ScheduleMove& move)
{
    return move.to.deadline.toLocalTime().date();
}

QString moveDueTime(const ScheduleMove& move)
{
    const QTime time = move.to.deadline.toLocalTime().time();
    return clockText(time.hour() * 60 + time.minute());
}

} // namespace orvel
