// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

class QString;
class QVBoxLayout;
class QWidget;

namespace orvel {

class ErrorBanner;
class ScrollColumn;

// The page of the sign-in forms: one column centred on the page, at most 420 px wide with
// 28 px of padding at the sides and verticalPadding above and below, scrolling when short.
[[nodiscard]] ScrollColumn* signInColumn(int verticalPadding);

// The head of a sign-in form: the brand mark, the heading over its muted subtitle, then the
// error banner, hidden until there is an error. The gaps follow the mark and the subtitle.
void addSignInHeading(QVBoxLayout* column, const QString& title, const QString& subtitle, int gapAfterMark,
                      int gapAfterSubtitle, ErrorBanner* banner);

} // namespace orvel
