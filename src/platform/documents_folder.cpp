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

qsizetype extensionAt(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && name.size() - dot <= kExtensionMax ? dot : name.size();
}

// The name with addition put before its extension, the stem cut so that all fits the longest
// file name.
QString cutToNameMax(const QString& name, const QString& addition = {})
{
    if ((name + addition).toUtf8().size() <= kNameMax)
        return name.left(extensionAt(name)) + addition + name.mid(extensionAt(name));
    const QString extension = name.mid(extensionAt(name));
    QString stem = name.left(name.size() - extension.size());
    const qsizetype room = kNameMax - extension.toUtf8().size() - addition.toUtf8().size();
    while (!stem.isEmpty() && stem.toUtf8().size() > room) {
        stem.chop(1);
        // Never leave half of a surrogate pair behind.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + addition + extension;
}

} // namespace

QString safeFileName(const QString& name)
{
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    QString bare = name.mid(cut + 1);
    for (QChar& c : bare) {
        // Bidirectional controls too: in a file manager "invoice<RLO>txt.exe" reads as
        // "invoiceexe.txt".
        const char16_t u = c.unicode();
        const bool bidi = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
        if (c.category() == QChar::Other_Control || bidi)
            c = QLatin1Char('_');
    }
    qsizetype dots = 0;
    while (dots < bare.size() && bare.at(dots) == QLatin1Char('.'))
        ++dots;
    bare.remove(0, dots);
    if (bare.trimmed().isEmpty())
        return QStringLiteral("file");
    return cutToNameMax(bare);
}

QString numberedFileName(const QString& safeName, int n)
{
    if (n <= 1)
        return safeName;
    return cutToNameMax(safeName, QStringLiteral(" (%1)").arg(n));
}

} // namespace orvel
