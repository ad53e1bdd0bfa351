// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <boost/json/fwd.hpp>

#include <QString>

#include <cstdint>

namespace orvel {

// A file attached to a task; its bytes are fetched from url with the bearer token.
struct Attachment {
    std::int64_t id = 0;
    QString name = QStringLiteral("file");
    QString sizeLabel;
    QString contentType;
    QString url;

    [[nodiscard]] static Attachment fromJson(const boost::json::value& json);

    bool operator==(const Attachment&) const = default;
};

} // namespace orvel
