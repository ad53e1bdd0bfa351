// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/typography.h"

#include <QDebug>
#include <QDir>
#include <QFontDatabase>

namespace orvel {

// Builds the kit's fonts and registers the bundled font files. Each named style starts from
// appFont, which turns a logical pixel size and a weight into a QFont, and fontFor adds letter
// spacing or capitals where a style has them. ensureFontsLoaded works through Qt's font database,
// so the application object must exist before it runs.
QFont appFont(double pixelSize, int weight)
{
    QFont font(QString::fromLatin1(fontFamily));
    // Point sizes take fractions; at the logical 96 dpi Qt works in, 1 px is 0.75 pt.
    font.setPointSizeF(pixelSize * 0.75);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

QFont fontFor(TextStyle style)
{
    switch (style) {
    case TextStyle::display: {
        QFont f = appFont(24, 800);
        f.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
        return f;
    }
    case TextStyle::headline: return appFont(20, 700);
    case TextStyle::title: return appFont(17, 700);
    case TextStyle::subtitle: return appFont(15, 800);
    case TextStyle::body: return appFont(14);
    case TextStyle::bodyStrong: return appFont(14, 600);
    case TextStyle::label: return appFont(13, 600);
    case TextStyle::caption: return appFont(12.5);
    case TextStyle::small: return appFont(12);
    case TextStyle::overline: {
        QFont f = appFont(11, 700);
        f.setCapitalization(QFont::AllUppercase);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        return f;
    }
    case TextStyle::button: return appFont(15, 600);
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above; it
    // gets the size and weight of body text.
    return appFont(14);
}

void ensureFontsLoaded()
{
    static bool loaded = false;
    if (loaded)
        return;
    // Set before the loading starts, so a failed attempt is not repeated by later calls.
    loaded = true;
    const QDir dir(QStringLiteral(":/orvel/fonts"));
    const auto files = dir.entryList({QStringLiteral("*.ttf")}, QDir::Files);
    if (files.isEmpty())
        qDebug() << "Fonts missing from the resources; the platform's fonts stand in";
    for (const QString& file : files) {
        // A negative id means Qt could not use the file; the loop goes on with the others.
        if (QFontDatabase::addApplicationFont(dir.filePath(file)) < 0)
            qDebug() << "Font not loaded:" << file;
    }
}

} // namespace orvel
