// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/documents_folder.h"

#include <algorithm>

namespace orvel {

namespace {

// The longest file name (in UTF-8 bytes) common Linux file systems take.
constexpr qsizetype kNameMax = 255;
// An extension longer than this is not worth keeping when a name must be cut.
constexpr qsizetype kExtensionMax = 16;

QString cutToNameMax(const QString& name)
{
    if (name.toUtf8().size() <= kNameMax)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 && name.size() - dot <= kExtensionMax ? name.mid(dot) : QString();
    QString stem = name.left(name.size() - extension.size());
    const qsizetype room = kNameMax - extension.toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() > room) {
        stem.chop(1);
        // Never leave half of a surrogate pair behind.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + extension;
}

} // namespace

QString safeFileName(const QString& name)
{
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    QString bare = name.mid(cut + 1);
    for (QChar& c : bare) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    if (bare.trimmed().isEmpty() || bare == QLatin1String(".") || bare == QLatin1String(".."))
        return QStringLiteral("file");
    return cutToNameMax(bare);
}

} // namespace orvel
