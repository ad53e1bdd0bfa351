// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/task_search.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orvel {

namespace {

// Appends the folded form of one character: its base letter in case-folded form, nothing
// for a combining mark.
void foldInto(char32_t c, qsizetype origin, QString& text, QList<qsizetype>& origins)
{
    if (c < 0x80) {
        const char16_t lower = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : static_cast<char16_t>(c);
        // Control characters never match: the index separates its fields with one.
        text.append(QChar(lower < 0x20 ? u' ' : lower));
        origins.append(origin);
        return;
    }
    // A mark adds neither text nor origin, so the two stay the same length and index i means the
    // same character in both.
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing || category == QChar::Mark_SpacingCombining)
        return;
    char32_t base = c;
    // Follow canonical decompositions to the base letter: "ǖ" → "ü" → "u".
    for (int depth = 0; depth < 4 && QChar::decompositionTag(base) == QChar::Canonical; ++depth) {
        const QString parts = QChar::decomposition(base);
        if (parts.isEmpty())
            break;
        // Only the first code point of the decomposition is kept, which drops the accents after
        // it; one outside the BMP arrives as a surrogate pair and must be joined first.
        base = parts.at(0).isHighSurrogate() && parts.size() > 1
            ? QChar::surrogateToUcs4(parts.at(0), parts.at(1)) : parts.at(0).unicode();
    }
    const char32_t folded = QChar::toCaseFolded(base);
    if (QChar::requiresSurrogates(folded)) {
        text.append(QChar(QChar::highSurrogate(folded)));
        text.append(QChar(QChar::lowSurrogate(folded)));
        // One origin per UTF-16 unit: both halves of the pair point at the start of the original
        // character.
        origins.append(origin);
        origins.append(origin);
    } else {
        text.append(QChar(static_cast<char16_t>(folded)));
        origins.append(origin);
    }
}

// Appends without clearing, so several fields can be folded into one buffer. A surrogate pair is
// folded as one character; a lone surrogate goes through by itself.
void foldAll(const QString& original, QString& text, QList<qsizetype>& origins)
{
    for (qsizetype i = 0; i < original.size(); ++i) {
        const QChar c = original[i];
        if (c.isHighSurrogate() && i + 1 < original.size() && original[i + 1].isLowSurrogate()) {
            foldInto(QChar::surrogateToUcs4(c, original[i + 1]), i, text, origins);
            ++i;
            continue;
        }
        foldInto(c.unicode(), i, text, origins);
    }
}

// Folded text never holds this character, as foldInto turns control characters into spaces. A
// query word therefore cannot match across two fields or two tasks.
constexpr char16_t kSeparator = 0x1F;

// Ordered and merged, so that overlapping words ("ann", "anna") mark once.
void mergeRanges(QList<TextRange>& ranges)
{
    if (ranges.size() < 2)
        return;
    std::sort(ranges.begin(), ranges.end(), [](const TextRange& a, const TextRange& b) { return a.start < b.start; });
    QList<TextRange> merged{ranges.front()};
    for (qsizetype i = 1; i < ranges.size(); ++i) {
        TextRange& last = merged.back();
        // Touching ranges join too: {0,3} and {3,2} become {0,5}. The max keeps the longer end
        // when one range lies inside another, as {1,2} in {0,4}.
        if (ranges[i].start <= last.start + last.length)
            last.length = std::max(last.start + last.length, ranges[i].start + ranges[i].length) - last.start;
        else
            merged.append(ranges[i]);
    }
    ranges = std::move(merged);
}

} // namespace

FoldedText FoldedText::of(const QString& original)
{
    FoldedText folded;
    folded.text.reserve(original.size());
    folded.origin.reserve(original.size() + 1);
    foldAll(original, folded.text, folded.origin);
    // A match ends where the next kept character starts, so a combining accent after the
    // last matched letter is highlighted with it.
    folded.origin.append(original.size());
    return folded;
}

// The separator's origin is the field's length, so a match that ends at the last letter still
// finds its end at the next index. Text and origins must grow together here.
void TaskSearch::append(const QString& field)
{
    foldAll(field, m_text, m_origin);
    m_text.append(QChar(kSeparator));
    m_origin.append(field.size());
}

TaskSearch::TaskSearch(const QList<Todo>& todos)
{
    qsizetype total = 0;
    // The 3 counts the separators, one after each field.
    for (const Todo& todo : todos)
        total += todo.title.size() + todo.notes.size() + (todo.categoryName ? todo.categoryName->size() : 0) + 3;
    m_text.reserve(total);
    m_origin.reserve(total);
    m_entries.reserve(todos.size());
    for (const Todo& todo : todos) {
        Entry entry;
        entry.id = todo.id;
        entry.title = m_text.size();
        append(todo.title);
        entry.notes = m_text.size();
        append(todo.notes);
        entry.group = m_text.size();
        append(todo.categoryName.value_or(QString()));
        // Taken after the group's separator, so it equals the next entry's title offset and the
        // entries cover m_text without gaps.
        entry.end = m_text.size();
        m_entries.append(entry);
    }
}

namespace {

// The distinct folded words of a query, at most 32: a mask of found words per task holds 32,
// and more words than that add nothing a person types.
QStringList foldedWords(const QString& query)
{
    QStringList words;
    for (const QString& word : query.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString folded = FoldedText::of(word).text.trimmed();
        // A word made only of combining marks folds to nothing and must be dropped: scan steps on
        // by the word's length and would never advance on an empty one. Comparing folded forms
        // makes "Émile emile" one word.
        if (!folded.isEmpty() && !words.contains(folded))
            words.append(folded);
    }
    if (words.size() > 32)
        words.resize(32);
    return words;
}

std::uint32_t allWords(const QStringList& words)
{
    // Shifting a 32-bit value by 32 is undefined, so a full set is written out; three words give
    // 0b111.
    return words.size() == 32 ? ~0U : (1U << words.size()) - 1;
}

} // namespace

std::vector<std::uint32_t> TaskSearch::scan(const QStringList& words,
                                            std::vector<std::vector<qsizetype>>* hits) const
{
    // One scan per word; hits come in text order, so the task of each is found by walking.
    std::vector<std::uint32_t> seen(static_cast<std::size_t>(m_entries.size()), 0);
    if (hits)
        hits->assign(static_cast<std::size_t>(words.size()), {});
    for (qsizetype w = 0; w < words.size(); ++w) {
        const QString& word = words[w];
        qsizetype task = 0;
        // The search resumes after the whole word, so hits of one word never overlap: "aa" in
        // "aaaa" is found at 0 and 2.
        for (qsizetype at = m_text.indexOf(word); at >= 0; at = m_text.indexOf(word, at + word.size())) {
            // Hits ascend, so task only moves forward. The last entry ends at the text's size,
            // which keeps the walk in bounds; with no entries the text is empty and nothing is
            // found.
            while (m_entries[task].end <= at)
                ++task;
            seen[static_cast<std::size_t>(task)] |= 1U << w;
            if (hits)
                (*hits)[static_cast<std::size_t>(w)].push_back(at);
        }
    }
    return seen;
}

QList<qsizetype> TaskSearch::matching(const QString& query) const
{
    const QStringList words = foldedWords(query);
    QList<qsizetype> found;
    if (words.isEmpty()) {
        found.reserve(m_entries.size());
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            found.append(i);
        return found;
    }
    // Without a hits list, scan records only the masks and stores no positions.
    const std::vector<std::uint32_t> seen = scan(words, nullptr);
    const std::uint32_t all = allWords(words);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (seen[static_cast<std::size_t>(i)] == all)
            found.append(i);
    }
    return found;
}

TaskMatch TaskSearch::marks(const QString& query, const Todo& todo)
{
    // Builds an index of this one task, so the result's index is 0 whatever row the task has in a
    // longer list.
    const QList<TaskMatch> found = TaskSearch({todo}).find(query);
    return found.isEmpty() ? TaskMatch{0, todo.id, {}, {}, {}} : found.front();
}

QList<TaskMatch> TaskSearch::find(const QString& query) const
{
    const QStringList words = foldedWords(query);
    QList<TaskMatch> matches;
    if (words.isEmpty()) {
        matches.reserve(m_entries.size());
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            matches.append({i, m_entries[i].id, {}, {}, {}});
        return matches;
    }

    std::vector<std::vector<qsizetype>> hits;
    const std::vector<std::uint32_t> seen = scan(words, &hits);
    const std::uint32_t all = allWords(words);

    // One cursor per word into its ascending hits, kept from task to task, so each hit is visited
    // once.
    std::vector<std::size_t> next(hits.size(), 0);
    matches.reserve(std::count(seen.begin(), seen.end(), all));
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        const bool matched = seen[static_cast<std::size_t>(i)] == all;
        TaskMatch match{i, entry.id, {}, {}, {}};
        for (std::size_t w = 0; w < hits.size(); ++w) {
            const qsizetype length = words[static_cast<qsizetype>(w)].size();
            std::size_t& k = next[w];
            for (; k < hits[w].size() && hits[w][k] < entry.end; ++k) {
                // Hits of a task that does not match are still stepped over; otherwise the next
                // task would take them as its own.
                if (!matched)
                    continue;
                const qsizetype at = hits[w][k];
                // The end is the origin of the character after the match, at the latest the
                // field's separator. For "cafe" in "Café x" with a separate accent character, the
                // origins 0 and 5 give length 5, accent included.
                const TextRange range{m_origin[at], m_origin[at + length] - m_origin[at]};
                // Earlier tasks' hits are already consumed, so comparing with the start of the
                // next field is enough to tell the field.
                if (at < entry.notes)
                    match.title.append(range);
                else if (at < entry.group)
                    match.notes.append(range);
                else
                    match.group.append(range);
            }
        }
        if (!matched)
            continue;
        // Ranges were added word by word, so they may be out of order or overlap until merged.
        mergeRanges(match.title);
        mergeRanges(match.notes);
        mergeRanges(match.group);
        matches.append(std::move(match));
    }
    return matches;
}

} // namespace orvel
