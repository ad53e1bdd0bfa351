// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/icons.h"

#include "theme/typography.h"

#include <QFile>
#include <QHash>
#include <QPainter>

#include <algorithm>

namespace orvel {
namespace {

// name → code point, read once from the table generated at build time from the font package.
const QHash<QString, char32_t>& codepoints()
{
    // Filled on the first lookup and kept for the life of the process, even when the file could
    // not be opened and the table is empty.
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> map;
        QFile file(QStringLiteral(":/orvel/icons/codepoints"));
        if (!file.open(QIODevice::ReadOnly))
            return map;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            const qsizetype space = line.indexOf(' ');
            // Expects a name, a space and a hexadecimal number: "close e5cd" splits at index 5
            // into "close" and 0xE5CD. Lines with no space or a bad number are skipped.
            if (space <= 0)
                continue;
            bool ok = false;
            const uint code = line.mid(space + 1).toUInt(&ok, 16);
            if (ok)
                map.insert(QString::fromLatin1(line.left(space)), static_cast<char32_t>(code));
        }
        return map;
    }();
    return table;
}

} // namespace

char32_t materialCodepoint(const QString& name)
{
    return codepoints().value(name, 0);
}

QFont iconFont(int pixelSize)
{
    // The family name below can only be matched once the bundled fonts are registered.
    ensureFontsLoaded();
    QFont font(QStringLiteral("Material Icons"));
    font.setPixelSize(std::max(1, pixelSize));
    // Without this Qt could fill a missing glyph from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void paintIcon(QPainter& painter, const QRectF& rect, const QString& name, const QColor& colour)
{
    const char32_t code = materialCodepoint(name);
    if (code == 0)
        return;
    // A 30 by 20 rect gives an edge of 20 and a square inset by 5 on the left and right.
    const qreal edge = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - edge / 2, rect.center().y() - edge / 2, edge, edge);
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(iconFont(static_cast<int>(edge)));
    painter.setPen(colour);
    painter.drawText(square, Qt::AlignCenter, QString::fromUcs4(&code, 1));
    painter.restore();
}

QPixmap iconPixmap(const QString& name, int size, const QColor& colour, qreal devicePixelRatio)
{
    // The bitmap is sized in device pixels, 40 by 40 for size 20 at ratio 2, while painting below
    // stays in logical units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, QRectF(0, 0, size, size), name, colour);
    return pixmap;
}

QIcon materialIcon(const QString& name, const QColor& colour, int size)
{
    QIcon icon;
    icon.addPixmap(iconPixmap(name, size, colour, 1.0));
    icon.addPixmap(iconPixmap(name, size, colour, 2.0));
    return icon;
}

} // namespace orvel
