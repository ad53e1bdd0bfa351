// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/field_label.h"

namespace orvel {

FieldLabel::FieldLabel(const QString& text, QWidget* parent)
    : TextLabel(text, TextStyle::label, PaletteRole::muted, parent)
{
    setContentsMargins(0, 0, 0, 6);
}

} // namespace orvel
