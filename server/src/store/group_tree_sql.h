// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

namespace orvel::server {

// Common table expressions over the group tree, spliced in front of a query's own text. Keeping
// each in one place keeps the lists and the pages agreeing on what a share or a link reaches.

// "granted": the groups shared with account ?1 and accepted, with every sub-group below them.
inline constexpr const char *grantedGroupsCte =
    "WITH RECURSIVE granted(id) AS ("
    " SELECT category_id FROM shares WHERE user_id = ?1 AND status = 'accepted' AND category_id IS NOT NULL"
    " UNION SELECT c.id FROM categories c JOIN granted g ON c.parent_id = g.id) ";

// "subtree": group ?1 and every sub-group below it.
inline constexpr const char *subtreeCte =
    "WITH RECURSIVE subtree(id) AS (SELECT ?1 UNION ALL SELECT c.id FROM categories c "
    "JOIN subtree s ON c.parent_id = s.id) ";

} // namespace orvel::server
