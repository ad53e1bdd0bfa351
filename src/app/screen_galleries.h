// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

namespace orvel {

class Gallery;

// The gallery pages of the signed-in screens, one function per area, from fixture data only.
void addTilePages(Gallery& gallery);
void addGroupPages(Gallery& gallery);
void addListPages(Gallery& gallery);
void addEditorPages(Gallery& gallery);
void addDetailPages(Gallery& gallery);
void addPlannerPages(Gallery& gallery);
// "Plan week": a proposal on a crowded week.
void addPlanPages(Gallery& gallery);
void addSharingPages(Gallery& gallery);
void addSettingsPages(Gallery& gallery);
void addQuickAddPages(Gallery& gallery);

// All of the above, in that order.
void addScreenPages(Gallery& gallery);

} // namespace orvel
