// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/orvel_link.h"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <optional>

namespace orvel {

namespace {

// Digits only: no sign, no blanks, no hex, nothing toLongLong would quietly accept.
std::optional<std::int64_t> positiveId(const QString& text)
{
    // The largest 64-bit id, 9223372036854775807, has 19 digits, so longer text is refused before
    // conversion.
    if (text.isEmpty() || text.size() > 19)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong id = text.toLongLong(&ok, 10);
    // Nineteen digits can still overflow, as 9999999999999999999 does, and then ok is false. Zero
    // passes the digit check and is refused here.
    if (!ok || id <= 0)
        return std::nullopt;
    return std::int64_t(id);
}

LinkError refused(const QString& why)
{
    return LinkError{QStringLiteral("This link cannot be opened: ") + why};
}

} // namespace

std::variant<OrvelLink, LinkError> parseOrvelLink(const QString& text)
{
    // Bounded, so that a pasted essay is refused before it is parsed.
    if (text.isEmpty() || text.size() > 200)
        return refused(QStringLiteral("it is not an orvel link."));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("orvel"))
        return refused(QStringLiteral("it is not an orvel link."));
    OrvelLink link;
    if (url.host() == QLatin1String("open"))
        link.verb = OrvelLink::Verb::open;
    else if (url.host() == QLatin1String("toggle"))
        link.verb = OrvelLink::Verb::toggle;
    else
        return refused(QStringLiteral("orvel does not know what \"%1\" means.").arg(url.host().left(40)));
    if (!url.userInfo().isEmpty() || url.port() != -1 || !url.path().isEmpty() || url.hasFragment())
        return refused(QStringLiteral("it has parts orvel does not use."));
    const QUrlQuery query(url);
    // Decoded before the checks, so the digit test sees the characters an escape stands for.
    QList<std::pair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    // A tick-off link may also carry the widget's token, which its handler checks.
    if (link.verb == OrvelLink::Verb::toggle) {
        const auto token = std::find_if(items.begin(), items.end(),
                                        [](const auto& item) { return item.first == QLatin1String("token"); });
        if (token != items.end()) {
            link.token = token->second;
            // Only the first token is taken out. A second one stays in the list and fails the
            // count below, as does a token on an open link.
            items.erase(token);
        }
    }
    // Runs after the token is gone, so toggle?id=5&token=T leaves one item and passes, while
    // id=5&id=6 leaves two and is refused.
    if (items.size() != 1 || items.constFirst().first != QLatin1String("id"))
        return refused(QStringLiteral("it must name one task, as id=N."));
    const std::optional<std::int64_t> id = positiveId(items.constFirst().second);
    if (!id)
        return refused(QStringLiteral("the task id must be a positive whole number."));
    link.id = *id;
    return link;
}

// Does not check the id: parseOrvelLink() takes back only links whose id is above zero.
QString openTaskLink(std::int64_t id)
{
    return QStringLiteral("orvel://open?id=%1").arg(id);
}

} // namespace orvel
