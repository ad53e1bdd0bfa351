// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/calendar_event.h"
#include "models/json_read.h"
#include "models/todo.h"
#include "services/wire.h"

#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include <QStringList>

using namespace orvel;

namespace {

// Checks how lists of records are read from JSON answers: a record that cannot be read is dropped
// with a warning, while an answer of the wrong shape throws RecordError. The fixture installs a Qt
// message handler for the length of a test. That handler collects warnings in a global list, which
// the tests compare with the records that came back.
QStringList g_warnings;

void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings.append(text);
}

class RecordLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_warnings.clear();
        // qInstallMessageHandler returns the handler it replaces. TearDown puts that one back, so
        // later tests in the same program do not log into this list.
        m_previous = qInstallMessageHandler(keepWarning);
    }
    void TearDown() override { qInstallMessageHandler(m_previous); }

private:
    QtMessageHandler m_previous = nullptr;
};

// Event 2 ends in the year 3507977, which cannot be read. Its readable neighbours show that
// reading goes on past it.
const char* const kEvents = R"({"events":[
    {"id":1,"summary":"Before","starts_at":"2025-01-06T09:00:00Z","ends_at":"2025-01-06T10:00:00Z"},
    {"id":2,"summary":"Endless","starts_at":"2025-01-06T11:00:00Z","ends_at":"3507977-01-01T00:00:00Z"},
    {"id":3,"summary":"After","starts_at":"2025-01-07T09:00:00Z","ends_at":"2025-01-07T10:00:00Z"}]})";

TEST_F(RecordLists, AnUnreadableEventIsLeftOutAndLoggedOnceNotTheWholeList)
{
    const boost::json::value answer = boost::json::parse(kEvents);
    for (int poll = 0; poll < 3; ++poll) {
        const QList<CalendarEvent> events = RecordReader(answer, "calendar answer").records<CalendarEvent>("events", "events");
        ASSERT_EQ(events.size(), 2) << poll;
        EXPECT_EQ(events[0].summary, QStringLiteral("Before"));
        EXPECT_EQ(events[1].summary, QStringLiteral("After"));
    }
    // Three polls with a new reader each leave one warning, so the memory of what was already
    // logged outlives a single reader.
    ASSERT_EQ(g_warnings.size(), 1) << g_warnings.join(u'\n').toStdString();
    EXPECT_TRUE(g_warnings[0].startsWith(QStringLiteral("Left out one of the events: CalendarEvent: \"ends_at\"")))
        << g_warnings[0].toStdString();
}

TEST_F(RecordLists, EveryListAnswerKeepsItsReadableRecordsButNotAWrongShape)
{
    // A task whose reminder cannot be read is unreadable as a whole, and only it is left out.
    const boost::json::value tasks = boost::json::parse(
        R"([{"id":1,"title":"a"},{"title":"no id"},{"id":3,"title":"c","reminders":[{"remind_at":"soon"}]},{"id":4,"title":"d"}])");
    const QList<Todo> read = wire::readList<Todo>(tasks, "tasks");
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].id, 1);
    EXPECT_EQ(read[1].id, 4);
    // One warning for the task without an id, one for task 3 with its reminder at "soon".
    ASSERT_EQ(g_warnings.size(), 2);
    EXPECT_EQ(g_warnings[0], QStringLiteral("Left out one of the tasks: Todo: \"id\" is missing"));

    // What the service sent is quoted without its control characters.
    const QList<CalendarEvent> escaped = RecordReader(boost::json::parse(R"({"events":[
        {"id":1,"starts_at":"2025-01-06T09:00:00Z","ends_at":"\u001b[2J"}]})"), "calendar answer")
                                             .records<CalendarEvent>("events", "events");
    EXPECT_TRUE(escaped.isEmpty());
    ASSERT_EQ(g_warnings.size(), 3);
    // The escape character U+001B turns into a question mark; the printable "[2J" after it stays.
    EXPECT_TRUE(g_warnings[2].endsWith(QStringLiteral("got \"?[2J\""))) << g_warnings[2].toStdString();

    // An object in place of the list is no bad record to skip: it throws, so it cannot pass for an
    // empty list.
    EXPECT_THROW(static_cast<void>(wire::readList<Todo>(boost::json::parse(R"({"results":[]})"), "tasks")), RecordError);
    EXPECT_THROW(static_cast<void>(RecordReader(boost::json::parse(R"({"events":{"id":1}})"), "calendar answer")
                                       .records<CalendarEvent>("events", "events")),
                 RecordError);
}

} // namespace
