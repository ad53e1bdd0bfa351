// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "models/attachment.h"

#include "models/json_read.h"

namespace orvel {

// Builds an attachment record from one JSON object, where only the id is required and a missing
// name keeps the default "file".
Attachment Attachment::fromJson(const boost::json::value& json)
{
    const RecordReader reader(json, "Attachment");
    Attachment attachment;
    attachment.id = reader.requiredInt64("id");
    if (auto name = reader.optionalText("name"))
        attachment.name = *std::move(name);
    // The size in bytes is checked but not stored; the record carries only the label.
    reader.checkInt("size_bytes");
    attachment.sizeLabel = reader.optionalText("size_label").value_or(QString());
    attachment.contentType = reader.optionalText("content_type").value_or(QString());
    attachment.url = reader.optionalText("url").value_or(QString());
    return attachment;
}

} // namespace orvel
