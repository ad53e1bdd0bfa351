// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/sign_in_layout.h"

#include "ui/scroll_column.h"

#include <QVBoxLayout>

namespace orvel {

ScrollColumn* signInColumn(int verticalPadding)
{
    constexpr int maxWidth = 420;
    constexpr int sidePadding = 28;
    auto* page = new ScrollColumn(maxWidth);
    page->setVerticallyCentred(true);
    page->column()->setContentsMargins(sidePadding, verticalPadding, sidePadding, verticalPadding);
    return page;
}

} // namespace orvel
