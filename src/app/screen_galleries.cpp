// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/screen_galleries.h"

namespace orvel {

// Passes one gallery through the function of each area in turn, so a new area needs its own call
// here to appear.
void addScreenPages(Gallery& gallery)
{
    addTilePages(gallery);
    addGroupPages(gallery);
    addListPages(gallery);
    addEditorPages(gallery);
    addDetailPages(gallery);
    addPlannerPages(gallery);
    addPlanPages(gallery);
    addSharingPages(gallery);
    addSettingsPages(gallery);
    addQuickAddPages(gallery);
}

} // namespace orvel
