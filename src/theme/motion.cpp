// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/motion.h"

namespace orvel::motion {
namespace {
bool g_enabled = true;
}

bool enabled() { return g_enabled; }
void setEnabled(bool on) { g_enabled = on; }

} // namespace orvel::motion
