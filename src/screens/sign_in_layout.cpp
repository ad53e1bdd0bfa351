// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/sign_in_layout.h"

#include "theme/brand_mark.h"
#include "theme/error_banner.h"
#include "theme/text_label.h"
#include "ui/scroll_column.h"

#include <QVBoxLayout>

namespace orvel {

// Lays out what the sign-in forms share: signInColumn makes the centred scrolling page, and
// addSignInHeading appends the head to a form's column, so it has to be called before the form
// adds its own fields.
ScrollColumn* signInColumn(int verticalPadding)
{
    constexpr int maxWidth = 420;
    constexpr int sidePadding = 28;
    auto* page = new ScrollColumn(maxWidth);
    page->setVerticallyCentred(true);
    page->column()->setContentsMargins(sidePadding, verticalPadding, sidePadding, verticalPadding);
    return page;
}

void addSignInHeading(QVBoxLayout* column, const QString& title, const QString& subtitle, int gapAfterMark,
                      int gapAfterSubtitle, ErrorBanner* banner)
{
    column->addWidget(new BrandMark(26), 0, Qt::AlignHCenter);
    column->addSpacing(gapAfterMark);
    column->addWidget(new TextLabel(title, TextStyle::display));
    column->addSpacing(6);
    auto* below = new TextLabel(subtitle, TextStyle::body, PaletteRole::muted);
    below->setWordWrap(true);
    column->addWidget(below);
    column->addSpacing(gapAfterSubtitle);
    // The caller makes the banner and can keep the pointer to show errors later; while hidden, it
    // takes no room in the layout.
    banner->hide();
    column->addWidget(banner);
}

} // namespace orvel
