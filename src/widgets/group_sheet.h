// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/category.h"
#include "widgets/app_context.h"

class QWidget;

namespace orvel {

class BottomSheet;

// Who a group is shared with, as its sheet words it under the name: "Only you",
// "Shared with 3 persons", "Shared by Ana · view only".
[[nodiscard]] QString groupSharingLine(const Category& group);

// The sheet of a group: its name and sharing line, then for an own group the way to the
// sharing page ("Share this group" closes the sheet and calls app.share), for a shared group
// what the user may do there. It changes nothing itself. Returns the open sheet.
BottomSheet* showGroupSheet(QWidget* context, const AppContext& app, const Category& group);

} // namespace orvel
