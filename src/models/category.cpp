// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/category.h"

#include "models/json_read.h"

namespace orvel {

namespace {
// Reads a task group from JSON and answers questions about access, colour and label from the
// stored fields. Access is kept as text, and a missing value leaves the default "owner", so such a
// group counts as the user's own and editable.
constexpr Argb defaultGroupColour = 0xFF14B8A6;
}

Category Category::fromJson(const boost::json::value& json)
{
    const RecordReader reader(json, "Category");
    Category category;
    category.id = reader.requiredInt64("id");
    category.name = reader.requiredText("name");
    if (auto color = reader.optionalText("color"))
        category.color = *std::move(color);
    category.todoCount = reader.optionalInt("todo_count").value_or(0);
    category.parent = reader.optionalInt64("parent");
    category.parentName = reader.optionalText("parent_name");
    // An empty name is treated as none, otherwise pathLabel would give " / Bills" instead of
    // "Bills".
    if (category.parentName && category.parentName->isEmpty())
        category.parentName.reset();
    if (auto access = reader.optionalText("access"))
        category.access = *std::move(access);
    category.isShared = reader.optionalFlag("is_shared").value_or(false);
    category.shareCount = reader.optionalInt("share_count").value_or(0);
    category.ownerName = reader.optionalText("owner_name");
    return category;
}

bool Category::canEdit() const
{
    // Any other access text means read-only.
    return access == QLatin1String("owner") || access == QLatin1String("write");
}

bool Category::isMine() const
{
    return access == QLatin1String("owner");
}

bool Category::sharedWithMe() const
{
    // Goes by access alone; isShared and shareCount play no part.
    return !isMine();
}

Argb Category::colorValue() const
{
    return colourFromHex(color, defaultGroupColour);
}

QString Category::pathLabel() const
{
    if (!parentName)
        return name;
    return *parentName + QLatin1String(" / ") + name;
}

} // namespace orvel
