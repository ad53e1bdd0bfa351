// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/screen_galleries.h"

#include "app/gallery.h"

namespace orvel {

void addGroupPages(Gallery& /*gallery*/)
{
}

} // namespace orvel
