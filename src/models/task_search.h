// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace orvel {

// A stretch of a text, in the text's own UTF-16 positions.
struct TextRange {
    qsizetype start = 0;
    qsizetype length = 0;

    bool operator==(const TextRange&) const = default;
};

// A task that matches a search, with where each field matched (for highlighting).
struct TaskMatch {
    qsizetype index = 0; // in the searched list
    std::int64_t id = 0;
    QList<TextRange> title;
    QList<TextRange> notes;
    QList<TextRange> group;

    bool operator==(const TaskMatch&) const = default;
};

// The text a search compares: case folded and with accents dropped ("Émile" reads "emile"),
// with each folded character's position in the original.
struct FoldedText {
    QString text;
    QList<qsizetype> origin; // origin[i]: the original position of text[i]; one past the end last

    [[nodiscard]] static FoldedText of(const QString& original);
};

// Finds tasks by the words typed: a task matches when every word occurs in its title, its
// notes or its group's name, ignoring case and accents. The folded texts are made once per
// list, so that each keystroke only scans. An empty query matches every task, unmarked.
class TaskSearch {
public:
    explicit TaskSearch(const QList<Todo>& todos);

    [[nodiscard]] QList<TaskMatch> find(const QString& query) const;
    // The positions in the searched list of the tasks find() would give, without their ranges:
    // what filtering a long list needs on each keystroke.
    [[nodiscard]] QList<qsizetype> matching(const QString& query) const;
    // Where the query's words occur in one task's fields, for the few rows on screen; empty
    // ranges when the task does not match.
    [[nodiscard]] static TaskMatch marks(const QString& query, const Todo& todo);
    [[nodiscard]] qsizetype size() const { return m_entries.size(); }

private:
    void append(const QString& field);
    // One bit per word for each task: which words occur in it. Fills hits when given.
    [[nodiscard]] std::vector<std::uint32_t> scan(const QStringList& words,
                                                  std::vector<std::vector<qsizetype>>* hits) const;

    // Offsets into m_text: title, notes and group each end in a separator character.
    struct Entry {
        std::int64_t id = 0;
        qsizetype title = 0;
        qsizetype notes = 0;
        qsizetype group = 0;
        qsizetype end = 0;
    };
    // Every task's folded fields end to end, so that a word is one scan of one string;
    // m_origin[i] is the position in its own field of the character m_text[i] came from.
    QString m_text;
    QList<qsizetype> m_origin;
    QList<Entry> m_entries;
};

} // namespace orvel
