// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "theme/text_label.h"

namespace orvel {

// The caption above a form field: muted, 13 px, semi-bold, with 6 px of space below it.
class FieldLabel : public TextLabel {
    Q_OBJECT
public:
    explicit FieldLabel(const QString& text, QWidget* parent = nullptr);
};

} // namespace orvel
