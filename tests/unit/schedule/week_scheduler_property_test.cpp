// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Seeded random weeks, planned and applied. The program runs in several time zones (see
// tests/CMakeLists.txt); the weeks include the clock changes of each of them.
#include "models/schedule/week_scheduler.h"

#include "schedule_fixtures.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>

#include <iostream>
#include <random>

using namespace orvel;
using namespace orvel::test;

namespace {

// Builds one week from the generator alone, so the seed and the number of weeks drawn before it
// decide its content. A draw added, removed or reordered here changes every later round.
ScheduleInput randomWeek(std::mt19937& rng)
{
    // Both bounds are included: pick(0, 4) == 0 holds in one round of five, and pick(0, 5) reaches
    // the last of the six dates below.
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    // Mondays of weeks with a clock change in Europe, North America and Lord Howe Island, and
    // random days of the year.
    const QDate changes[] = {QDate(2025, 3, 24), QDate(2025, 10, 20), QDate(2025, 3, 3),
                             QDate(2025, 10, 27), QDate(2025, 3, 31), QDate(2025, 9, 29)};
    ScheduleInput in;
    // About half the rounds start on a listed Monday. The others start on any day of 2025, so the
    // range often begins in the middle of a week.
    const QDate first = pick(0, 1) == 0 ? changes[pick(0, 5)] : QDate(2025, 1, 1).addDays(pick(0, 364));
    in.firstDay = at(first.year(), first.month(), first.day());
    // A single day is its own case: the weekend check in the test below is skipped for it.
    in.dayCount = pick(0, 4) == 0 ? 1 : 7;
    in.showWeekend = pick(0, 2) > 0;
    // Now falls anywhere from the day before the range to the day after it, so some weeks lie
    // wholly ahead and some are already over.
    const QDate nowDate = first.addDays(pick(-1, in.dayCount));
    // The order in which call arguments are evaluated is unspecified in C++, so another compiler
    // may build other weeks from the same seed.
    in.now = at(nowDate.year(), nowDate.month(), nowDate.day(), pick(0, 23), pick(0, 59), pick(0, 59));
    // Minutes since midnight: 7 * 60 + 30 is 07:30. The 01:00 to 04:00 choice puts the whole
    // working day around the hour in which many zones change their clocks, and the last choice
    // leaves out just the final minute of the day.
    const WorkingHours hoursChoices[] = {{9 * 60, 17 * 60}, {8 * 60, 18 * 60}, {7 * 60 + 30, 16 * 60 + 15},
                                         {60, 4 * 60}, {0, 23 * 60 + 59}};
    in.hours = hoursChoices[pick(0, 4)];
    // Zero is listed twice so that half the rounds let blocks touch.
    const int gaps[] = {0, 0, 5, 15};
    in.gapMinutes = gaps[pick(0, 3)];

    const int taskCount = pick(0, 40);
    for (int i = 0; i < taskCount; ++i) {
        std::optional<QDate> due;
        // Date, time and estimate are left out independently of each other, so a time without a
        // date occurs too.
        if (pick(0, 5) > 0)
            due = first.addDays(pick(-1, in.dayCount));
        std::optional<QString> time;
        if (pick(0, 6) > 0)
            time = QStringLiteral("%1:%2").arg(pick(0, 23), 2, 10, QLatin1Char('0')).arg(pick(0, 11) * 5, 2, 10,
                                                                                         QLatin1Char('0'));
        std::optional<int> estimate;
        // Multiples of 15 minutes from 0 to 180; an estimate of zero is a wanted edge case, not
        // the same as no estimate.
        if (pick(0, 4) > 0)
            estimate = pick(0, 12) * 15;
        // Ids run from 1 without repeats; the lookups by id in applied() and in the test depend on
        // that.
        Todo t = task(i + 1, due, time, estimate, pick(0, 6) == 0);
        t.priority = pick(1, 3);
        if (pick(0, 7) == 0)
            t.access = QStringLiteral("read");
        in.todos.append(t);
    }
    const int eventCount = pick(0, 12);
    for (int i = 0; i < eventCount; ++i) {
        const QDate day = first.addDays(pick(-1, in.dayCount));
        const QDateTime start = at(day.year(), day.month(), day.day(), pick(0, 22), pick(0, 59));
        // Seconds are added to the instant, so the event keeps its real length over a clock
        // change. One that starts at 22:59 and lasts 240 minutes ends at 02:59 the next day.
        in.events.append(event(QStringLiteral("e%1").arg(i), start, start.addSecs(60LL * pick(10, 240))));
    }
    return in;
}

// Writes the moves into a copy of the input, as a user who accepts the whole proposal would, and
// leaves the events, hours and clock alone. The caller still needs the untouched input to compare
// with.
ScheduleInput applied(ScheduleInput in, const ScheduleProposal& proposal)
{
    // Holds pointers into proposal.moves, which stay valid because the proposal is const here and
    // outlives the hash.
    QHash<std::int64_t, const ScheduleMove*> byId;
    for (const ScheduleMove& move : proposal.moves)
        byId.insert(move.todo.id, &move);
    for (Todo& todo : in.todos) {
        // value() gives a null pointer for an id without a move, so that task keeps its date and
        // time.
        if (const auto* move = byId.value(todo.id)) {
            todo.dueDate = moveDueDate(*move);
            todo.dueTime = moveDueTime(*move);
        }
    }
    return in;
}

// Instants are compared as milliseconds since the epoch, so an hour that is repeated or skipped by
// a clock change cannot distort a comparison.
std::int64_t ms(const QDateTime& t)
{
    return t.toMSecsSinceEpoch();
}

// The ends are exclusive: with no gap, 10:00-11:00 and 11:00-12:00 do not overlap. With a gap of
// 15 minutes the second block has to start at 11:15 or later. Two blocks that both have no length
// never count as overlapping, but an empty one inside a longer one does.
bool overlaps(std::int64_t s1, std::int64_t e1, std::int64_t s2, std::int64_t e2, std::int64_t gap)
{
    return s1 < e2 + gap && s2 < e1 + gap && (e1 > s1 || e2 > s2);
}

// Checks rules that hold for any week instead of fixed results: each move by itself, then the
// moved blocks against everything around them, then a second planning of the applied result.
TEST(PlanScheduleProperties, AppliedProposalsKeepEveryRuleAndPlanToNothing)
{
    // One generator serves all rounds, so a failing round is reached again only by running the
    // ones before it.
    std::mt19937 rng(20250602);
    for (int round = 0; round < 400; ++round) {
        const ScheduleInput before = randomWeek(rng);
        SCOPED_TRACE(testing::Message() << "round " << round << " first " << hhmm(before.firstDay).toStdString()
                                        << " now " << hhmm(before.now).toStdString());
        const ScheduleProposal proposal = planSchedule(before);
        const ScheduleInput after = applied(before, proposal);
        const std::int64_t gap = std::int64_t(before.gapMinutes) * 60'000;
        const std::int64_t now = ms(before.now);
        const QDate first = before.firstDay.date();

        QHash<std::int64_t, Todo> old;
        for (const Todo& t : before.todos)
            old.insert(t.id, t);
        QSet<std::int64_t> moved;
        for (const ScheduleMove& move : proposal.moves) {
            // The task as it was before planning; the rules about what may be moved concern this
            // state, not the applied one.
            const Todo& was = old[move.todo.id];
            moved.insert(move.todo.id);
            // Done, read-only and started work is never touched.
            ASSERT_FALSE(was.completed);
            ASSERT_TRUE(was.canEdit());
            const auto oldWindow = windowFor(was);
            // A task that had a time may only go forward in the plan: its old block had not
            // started yet, and the new deadline is no later than the old one.
            if (move.kind == ScheduleMove::Kind::earlier) {
                ASSERT_TRUE(oldWindow && move.from);
                EXPECT_GE(ms(oldWindow->start), now);
                EXPECT_LE(ms(move.to.deadline), ms(oldWindow->deadline));
            } else {
                // The other kind gives a date to a task that had none, so there is no old deadline
                // to keep.
                EXPECT_FALSE(was.dueDate.has_value());
            }
            EXPECT_GE(ms(move.to.start), now);
            // The new due date and time read back as the proposed window.
            Todo placed = was;
            // A move is stored as a local date and time, and on the day of a clock change such a
            // time can occur twice or not at all. Reading it back through windowFor shows that it
            // still names the same instants.
            placed.dueDate = moveDueDate(move);
            placed.dueTime = moveDueTime(move);
            ASSERT_EQ(windowFor(placed)->start, move.to.start);
            ASSERT_EQ(windowFor(placed)->deadline, move.to.deadline);
            // Inside the working hours of one shown day of the range.
            const QDate day = move.to.start.date();
            // Start and deadline share one date, so no block runs over midnight.
            EXPECT_EQ(move.to.deadline.date(), day);
            EXPECT_GE(first.daysTo(day), 0);
            EXPECT_LT(first.daysTo(day), before.dayCount);
            // A range of one day may be a Saturday or Sunday even with weekends hidden, so the
            // check applies to longer ranges. Qt numbers Monday as 1 and Saturday as 6.
            if (!before.showWeekend && before.dayCount > 1) {
                EXPECT_LT(day.dayOfWeek(), int(Qt::Saturday));
            }
            const QTime s = move.to.start.time();
            const QTime e = move.to.deadline.time();
            EXPECT_GE(s.hour() * 60 + s.minute(), before.hours.start);
            EXPECT_LE(e.hour() * 60 + e.minute(), before.hours.end);
        }

        // Every moved block keeps clear of every other open block and every event, except of
        // the blocks that found no place and stayed where they were.
        QSet<std::int64_t> stuck;
        for (const UnplacedTask& u : proposal.unplaced)
            stuck.insert(u.todo.id);
        for (const ScheduleMove& move : proposal.moves) {
            if (stuck.contains(move.todo.id))
                continue;
            const auto s = ms(move.to.start);
            const auto e = ms(move.to.deadline);
            for (const Todo& other : after.todos) {
                // Done tasks and tasks without a time take up no room. Read-only tasks are not
                // skipped: a moved block has to keep clear of them as well.
                if (other.id == move.todo.id || other.completed || !other.dueTime || stuck.contains(other.id))
                    continue;
                const auto w = windowFor(other);
                // The window is tested first, because the due date is read only for a task that
                // has one. Blocks due outside the range are not compared.
                if (!w || first.daysTo(*other.dueDate) < 0 || first.daysTo(*other.dueDate) >= before.dayCount)
                    continue;
                EXPECT_FALSE(overlaps(s, e, ms(w->start), ms(w->deadline), gap))
                    << "task " << move.todo.id << " and task " << other.id;
            }
            // Every event counts, also one from the day before that runs into the first day of the
            // range.
            for (const CalendarEvent& ev : before.events)
                EXPECT_FALSE(overlaps(s, e, ms(ev.startsAt), ms(ev.endsAt), gap)) << "task " << move.todo.id;
        }

        // Planning the result again moves nothing and still cannot place the same tasks.
        const ScheduleProposal again = planSchedule(after);
        // The planner has to accept its own result; otherwise each new planning would push tasks
        // further forward.
        EXPECT_TRUE(again.moves.isEmpty()) << again.moves.size() << " moves, first task "
                                           << (again.moves.isEmpty() ? 0 : again.moves.first().todo.id);
        QSet<std::int64_t> stuckAgain;
        for (const UnplacedTask& u : again.unplaced)
            stuckAgain.insert(u.todo.id);
        // Compared as sets, since the order of the tasks without a place is not at issue here.
        EXPECT_EQ(stuckAgain, stuck);
        // And the same input always gives the same proposal.
        EXPECT_EQ(planSchedule(before), proposal);
        // Prints the whole input and the moves of the first round with a failed expectation, then
        // stops, so that later rounds do not bury it. An estimate of -1 stands for none, and "-"
        // for no date or time.
        if (HasFailure()) {
            for (const Todo& t : before.todos)
                std::cerr << "task " << t.id << " due " << (t.dueDate ? qPrintable(t.dueDate->toString(Qt::ISODate)) : "-")
                          << " " << (t.dueTime ? qPrintable(*t.dueTime) : "-") << " est " << t.estimatedMinutes.value_or(-1)
                          << " done " << t.completed << " acc " << qPrintable(t.access) << " pri " << t.priority << "\n";
            for (const CalendarEvent& e : before.events)
                std::cerr << "event " << qPrintable(hhmm(e.startsAt)) << " - " << qPrintable(hhmm(e.endsAt)) << "\n";
            for (const ScheduleMove& m : proposal.moves)
                std::cerr << "move " << m.todo.id << " -> " << qPrintable(hhmm(m.to.start)) << " - " << qPrintable(hhmm(m.to.deadline)) << "\n";
            std::cerr << "hours " << before.hours.start << "-" << before.hours.end << " gap " << before.gapMinutes << " days " << before.dayCount << " wk " << before.showWeekend << "\n";
            return;
        }
    }
}

} // namespace
