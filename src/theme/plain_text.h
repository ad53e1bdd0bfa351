// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>

namespace orvel {

// Text written by other people or sent by the service is shown as the characters it holds,
// never read as markup and never allowed to reorder what is drawn around it.

// The text with every bidirectional embedding, override and isolate control (U+202A to U+202E,
// U+2066 to U+2069) replaced by U+FFFD, so it is seen rather than obeyed. For display only.
[[nodiscard]] QString withoutBidiControls(const QString& text);

// A tooltip that shows text exactly as written: tooltips otherwise guess whether their text is
// markup.
[[nodiscard]] QString plainToolTip(const QString& text);

// Text for a menu entry or a button, where "&" would otherwise mark the shortcut letter.
[[nodiscard]] QString literalMnemonic(const QString& text);

} // namespace orvel
