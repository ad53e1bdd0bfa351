// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

class QVBoxLayout;
class QWidget;

namespace orvel {

class ScrollColumn;

// The page of the sign-in forms: one column centred on the page, at most 420 px wide with
// 28 px of padding at the sides and verticalPadding above and below, scrolling when short.
[[nodiscard]] ScrollColumn* signInColumn(int verticalPadding);

} // namespace orvel
