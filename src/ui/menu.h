// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "theme/app_palette.h"

#include <QMenu>

namespace orvel {

// A pop-up menu in the theme: rounded, on the surface colour, icons drawn by name.
class Menu : public QMenu {
    Q_OBJECT
public:
    explicit Menu(QWidget* parent = nullptr);

    // A header that cannot be chosen: a bold title over a small muted line.
    void addHeader(const QString& title, const QString& subtitle = {});
    // An entry with an icon; its data carries value so that a handler can tell entries apart.
    // The text is shown as written: an "&" in it is a character, not a shortcut mark.
    QAction* addItem(const QString& icon, const QString& text, const QString& value = {},
                     Tint iconTint = PaletteRole::muted);
    // Opens under anchor, its trailing edge lined up with the anchor's.
    void popupBelow(QWidget* anchor);
};

} // namespace orvel
