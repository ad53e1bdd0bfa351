// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Arbitrary text through parseQuickAdd: it never throws, every piece's span lies inside the
// text, pieces come in order without overlapping, and the title is what remains of the
// text once the taken pieces are cut out (so it is never longer than the text).
#include "models/quick_add.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const QDateTime now(QDate(2026, 3, 3), QTime(10, 0));
    static const QList<Category> groups = [] {
        Category work;
        work.id = 4;
        work.name = QStringLiteral("Work");
        Category garden;
        garden.id = 6;
        garden.name = QStringLiteral("Garden");
        garden.parentName = QStringLiteral("Home");
        return QList<Category>{work, garden};
    }();
    // A literal span over the first half exercises the turned-back chips too.
    const QList<QuickAddSpan> literal = size % 2 ? QList<QuickAddSpan>{{0, text.size() / 2}} : QList<QuickAddSpan>{};
    const QuickAdd read = parseQuickAdd(text, now, groups, literal);
    qsizetype end = 0;
    for (const QuickAddPiece& piece : read.pieces) {
        if (piece.span.start < end || piece.span.length <= 0 || piece.span.start + piece.span.length > text.size())
            std::abort();
        end = piece.span.start + piece.span.length;
        if (piece.taken && piece.kind == QuickAddKind::Estimate && (!piece.minutes || *piece.minutes < 1))
            std::abort();
    }
    if (read.title.size() > text.size() || read.priority < 1 || read.priority > 3)
        std::abort();
    if (read.dueTime && !read.dueDate)
        std::abort();
    static_cast<void>(followEdit(literal, text, read.title));
    return 0;
}
