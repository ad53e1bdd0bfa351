// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/plain_text.h"

#include <QTextDocument>

namespace orvel {

namespace {

// Prepares text so that Qt widgets show it literally, each function returning a changed copy.
bool isBidiControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString withoutBidiControls(const QString& text)
{
    QString shown = text;
    for (QChar& c : shown) {
        if (isBidiControl(c.unicode()))
            c = QChar(QChar::ReplacementCharacter);
    }
    return shown;
}

QString plainToolTip(const QString& text)
{
    // Converting an empty text would still yield markup, and so a non-empty tooltip.
    if (text.isEmpty())
        return {};
    // The conversion escapes the text and adds tags, so Qt's markup detection sees only this
    // markup.
    return Qt::convertFromPlainText(withoutBidiControls(text), Qt::WhiteSpaceNormal);
}

QString literalMnemonic(const QString& text)
{
    QString escaped = text;
    // "R&D" becomes "R&&D", drawn with one ampersand.
    escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
    return escaped;
}

} // namespace orvel
