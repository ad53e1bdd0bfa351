// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/colour.h"

namespace orvel {

Argb colourFromHex(const QString& text, Argb fallback)
{
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    const QStringView digits = hash < 0 ? QStringView(text)
                                        : QStringView(text).left(hash);
    const QStringView rest = hash < 0 ? QStringView() : QStringView(text).mid(hash + 1);
    // Only the low 24 bits are kept, but a number too long for 64 bits does not read at all.
    constexpr qsizetype maxDigits = 16;
    std::uint32_t value = 0;
    qsizetype count = 0;
    for (const QStringView part : {digits, rest}) {
        for (const QChar c : part) {
            const char16_t u = c.unicode();
            std::uint32_t nibble = 0;
            if (u >= u'0' && u <= u'9')
                nibble = u - u'0';
            else if (u >= u'a' && u <= u'f')
                nibble = u - u'a' + 10;
            else if (u >= u'A' && u <= u'F')
                nibble = u - u'A' + 10;
            else
                return fallback;
            value = (value << 4) | nibble;
            ++count;
        }
    }
    if (count == 0 || count > maxDigits)
        return fallback;
    return 0xFF000000U | (value & 0x00FFFFFFU);
}

} // namespace orvel
