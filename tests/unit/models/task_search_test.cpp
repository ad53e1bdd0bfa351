// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/task_search.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Takes UTF-8 text, so accented letters can be written directly in the tables.
Todo task(std::int64_t id, const char* title, const char* notes = "", const char* group = nullptr)
{
    Todo todo;
    todo.id = id;
    todo.title = QString::fromUtf8(title);
    todo.notes = QString::fromUtf8(notes);
    // Without a group the category name keeps its default instead of being set to an empty text.
    if (group)
        todo.categoryName = QString::fromUtf8(group);
    return todo;
}

// The order matters: searches return positions in this list, and here each id is its position plus
// one.
const QList<Todo> tasks{
    task(1, "Call Émile about the café", "", "Work"),
    task(2, "Buy milk", "Oat milk, not almond", "Home"),
    task(3, "Renew passport", "Bring the old one", "Admin"),
    task(4, "Cafe tables", "Ask Zoë", "Home"),
    task(5, "Straße fegen", "", "Straßenfest"),
};

// Keeps the order of the matches, so a comparison of ids also checks that tasks come back in list
// order.
QList<std::int64_t> idsOf(const QList<TaskMatch>& matches)
{
    QList<std::int64_t> ids;
    for (const TaskMatch& match : matches)
        ids << match.id;
    return ids;
}

} // namespace

TEST(TaskSearch, FiltersByTitleNotesAndGroupIgnoringCaseAndAccents)
{
    struct Case {
        const char* query;
        QList<std::int64_t> ids;
    };
    // A blank query keeps every task. Words may be spread over the fields: "home cafe" finds task
    // 4 through its group and its title, while task 2 has "home" alone and drops out.
    const Case cases[] = {
        {"", {1, 2, 3, 4, 5}},
        {"   ", {1, 2, 3, 4, 5}},
        {"milk", {2}},
        {"MILK", {2}},
        {"cafe", {1, 4}},
        {"CAFÉ", {1, 4}},
        {"emile", {1}},
        {"zoe", {4}},
        {"home", {2, 4}},         // the group name
        {"old one", {3}},         // words anywhere, in any field
        {"home cafe", {4}},       // every word must occur
        {"passport bring", {3}},  // title and notes together
        {"straße", {5}},
        {"xyz", {}},
    };
    // One search object answers all the queries, so a result must not depend on the query before
    // it.
    const TaskSearch search(tasks);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const QString query = QString::fromUtf8(c.query);
        EXPECT_EQ(idsOf(search.find(query)), c.ids);
        // The filter without ranges finds the same tasks.
        QList<std::int64_t> ids;
        // matching() gives positions in the list the search was built from, which are turned into
        // ids here to compare them with the same expected row.
        for (const qsizetype index : search.matching(query))
            ids << tasks[index].id;
        EXPECT_EQ(ids, c.ids);
    }
}

// marks() works on a single task without a search object. Its ranges must equal those of find() in
// all three fields, or a task would be highlighted differently depending on which was used.
TEST(TaskSearch, MarksOfOneTaskAreTheRangesTheWholeSearchGives)
{
    const TaskSearch search(tasks);
    // The last query needs two fields at once: "straße" is in the title and the group of task 5,
    // "fest" just in the group.
    for (const char* query : {"cafe", "milk oat", "home", "straße fest"}) {
        SCOPED_TRACE(query);
        for (const TaskMatch& match : search.find(QString::fromUtf8(query))) {
            const TaskMatch one = TaskSearch::marks(QString::fromUtf8(query), tasks[match.index]);
            EXPECT_EQ(one.title, match.title);
            EXPECT_EQ(one.notes, match.notes);
            EXPECT_EQ(one.group, match.group);
        }
    }
    // A task the words do not all occur in has nothing marked, even where one word occurs.
    const TaskMatch none = TaskSearch::marks(QStringLiteral("milk passport"), tasks[1]);
    // tasks[1] contains "milk" but not "passport". A partial hit therefore gives empty ranges in
    // each field, not a mark on "milk".
    EXPECT_TRUE(none.title.isEmpty() && none.notes.isEmpty() && none.group.isEmpty());
}

TEST(TaskSearch, RangesMarkTheOriginalText)
{
    const TaskSearch search(tasks);
    const QList<TaskMatch> matches = search.find(QStringLiteral("cafe"));
    ASSERT_EQ(matches.size(), 2);
    // "Call Émile about the café": "café" from 21, four characters.
    EXPECT_EQ(matches[0].title, (QList<TextRange>{{21, 4}}));
    EXPECT_EQ(matches[1].title, (QList<TextRange>{{0, 4}}));
    EXPECT_EQ(matches[0].index, 0);
    // The index is the position in the list, so the task with id 4 is at 3.
    EXPECT_EQ(matches[1].index, 3);

    const QList<TaskMatch> milk = search.find(QStringLiteral("milk oat"));
    ASSERT_EQ(milk.size(), 1);
    EXPECT_EQ(milk[0].title, (QList<TextRange>{{4, 4}}));
    // Ranges are ordered by their place in the text, not by the order of the query: "Oat" at 0
    // comes before "milk" at 4, although "milk" was typed first.
    EXPECT_EQ(milk[0].notes, (QList<TextRange>{{0, 3}, {4, 4}}));
    EXPECT_TRUE(milk[0].group.isEmpty());
}

// The query has a composed é and the title a letter plus a combining mark, so the two match only
// after folding.
TEST(TaskSearch, CombiningAccentsAndOverlapsAreHighlightedWhole)
{
    // "e" followed by a combining acute accent, then a word that overlaps another.
    const TaskSearch search({task(9, "Cafe\u0301 annapolis")});
    const QList<TaskMatch> matches = search.find(QStringLiteral("café ann anna"));
    ASSERT_EQ(matches.size(), 1);
    // The first range is five units long because it takes in the combining mark; stopping at four
    // would cut the letter from its accent. "ann" and "anna" both start at 6 and are joined into
    // one range of four.
    EXPECT_EQ(matches[0].title, (QList<TextRange>{{0, 5}, {6, 4}}));
}

// The emoji takes two UTF-16 units, which folding must keep together while it still lowers the B.
TEST(TaskSearch, FoldingKeepsCharactersOutsideTheBasicPlane)
{
    const FoldedText folded = FoldedText::of(QStringLiteral("a\U0001F600B"));
    EXPECT_EQ(folded.text, QStringLiteral("a\U0001F600b"));
    // origin maps each folded unit to the start of its character in the source. Both halves of the
    // emoji point to 1, the b to 3, and the extra last entry is the source length 4, so the end of
    // a match can be looked up too.
    EXPECT_EQ(folded.origin, (QList<qsizetype>{0, 1, 1, 3, 4}));
}
