// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/task_search.h"

#include <QStringList>

#include <algorithm>

namespace orvel {

namespace {

// Appends the folded form of one character: its base letter in case-folded form, nothing
// for a combining mark.
void foldInto(char32_t c, qsizetype origin, FoldedText& out)
{
    if (c < 0x80) {
        const char16_t lower = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : static_cast<char16_t>(c);
        out.text.append(QChar(lower));
        out.origin.append(origin);
        return;
    }
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing || category == QChar::Mark_SpacingCombining)
        return;
    char32_t base = c;
    // Follow canonical decompositions to the base letter: "ǖ" → "ü" → "u".
    for (int depth = 0; depth < 4 && QChar::decompositionTag(base) == QChar::Canonical; ++depth) {
        const QString parts = QChar::decomposition(base);
        if (parts.isEmpty())
            break;
        base = parts.at(0).isHighSurrogate() && parts.size() > 1
            ? QChar::surrogateToUcs4(parts.at(0), parts.at(1)) : parts.at(0).unicode();
    }
    const char32_t folded = QChar::toCaseFolded(base);
    if (QChar::requiresSurrogates(folded)) {
        out.text.append(QChar(QChar::highSurrogate(folded)));
        out.text.append(QChar(QChar::lowSurrogate(folded)));
        out.origin.append(origin);
        out.origin.append(origin);
    } else {
        out.text.append(QChar(static_cast<char16_t>(folded)));
        out.origin.append(origin);
    }
}

QList<TextRange> rangesOf(const FoldedText& field, const QStringList& words, bool& allFound, QList<bool>& found)
{
    QList<TextRange> ranges;
    for (qsizetype w = 0; w < words.size(); ++w) {
        const QString& word = words[w];
        qsizetype at = field.text.indexOf(word);
        if (at < 0)
            continue;
        found[w] = true;
        while (at >= 0) {
            const qsizetype start = field.origin[at];
            const qsizetype end = field.origin[at + word.size()];
            ranges.append({start, end - start});
            at = field.text.indexOf(word, at + word.size());
        }
    }
    allFound = std::all_of(found.begin(), found.end(), [](bool f) { return f; });
    if (ranges.size() < 2)
        return ranges;
    // Ordered and merged, so that overlapping words ("ann", "anna") mark once.
    std::sort(ranges.begin(), ranges.end(), [](const TextRange& a, const TextRange& b) { return a.start < b.start; });
    QList<TextRange> merged{ranges.front()};
    for (qsizetype i = 1; i < ranges.size(); ++i) {
        TextRange& last = merged.back();
        if (ranges[i].start <= last.start + last.length)
            last.length = std::max(last.start + last.length, ranges[i].start + ranges[i].length) - last.start;
        else
            merged.append(ranges[i]);
    }
    return merged;
}

} // namespace

FoldedText FoldedText::of(const QString& original)
{
    FoldedText folded;
    folded.text.reserve(original.size());
    folded.origin.reserve(original.size() + 1);
    for (qsizetype i = 0; i < original.size(); ++i) {
        const QChar c = original[i];
        if (c.isHighSurrogate() && i + 1 < original.size() && original[i + 1].isLowSurrogate()) {
            foldInto(QChar::surrogateToUcs4(c, original[i + 1]), i, folded);
            ++i;
            continue;
        }
        foldInto(c.unicode(), i, folded);
    }
    // A match ends where the next kept character starts, so a combining accent after the
    // last matched letter is highlighted with it.
    folded.origin.append(original.size());
    return folded;
}

TaskSearch::TaskSearch(const QList<Todo>& todos)
{
    m_entries.reserve(todos.size());
    for (const Todo& todo : todos)
        m_entries.append({todo.id, FoldedText::of(todo.title), FoldedText::of(todo.notes),
                          FoldedText::of(todo.categoryName.value_or(QString()))});
}

QList<TaskMatch> TaskSearch::find(const QString& query) const
{
    QStringList words;
    for (const QString& word : query.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString folded = FoldedText::of(word).text;
        if (!folded.isEmpty())
            words.append(folded);
    }
    QList<TaskMatch> matches;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        if (words.isEmpty()) {
            matches.append({i, entry.id, {}, {}, {}});
            continue;
        }
        QList<bool> found(words.size(), false);
        bool all = false;
        TaskMatch match{i, entry.id, rangesOf(entry.title, words, all, found), {}, {}};
        match.notes = rangesOf(entry.notes, words, all, found);
        match.group = rangesOf(entry.group, words, all, found);
        if (all)
            matches.append(std::move(match));
    }
    return matches;
}

} // namespace orvel
