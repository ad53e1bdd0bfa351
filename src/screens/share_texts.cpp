// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/share_texts.h"

namespace orvel::sharing {

// Builds the wording of the share page from link and person records, without widgets or stored
// state. Ages are measured against the now the caller passes in, so the same input gives the same
// text. _ago turns them into words for both the link line and the person line.
QString _ago(const QDateTime& moment, const QDateTime& now)
{
    const qint64 seconds = moment.toLocalTime().secsTo(now);
    if (seconds < 60)
        return QStringLiteral("just now");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("m ago");
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral("h ago");
    const qint64 days = hours / 24;
    if (days < 30)
        return QString::number(days) + QStringLiteral("d ago");
    // Days are at least 30 here, so the count is never 0: 75 days give 75 / 30 = 2.
    return QString::number(days / 30) + QStringLiteral("mo ago");
}

QString viewCountText(const PublicLink& link, const QDateTime& now)
{
    QString text = QString::number(link.viewCount) + QStringLiteral(" view");
    if (link.viewCount != 1)
        text += QLatin1Char('s');
    if (link.lastViewedAt)
        text += QStringLiteral(" · last opened ") + _ago(*link.lastViewedAt, now);
    return text;
}

QString statusLine(const Share& share, const QDateTime& now)
{
    // The order decides: a waiting or invited share shows that state even when lastSeenAt is set.
    if (share.isWaiting())
        return QStringLiteral("No orvel account on that address yet");
    if (share.isInvited())
        return QStringLiteral("Waiting for them to accept");
    if (share.lastSeenAt)
        return QStringLiteral("Last opened ") + _ago(*share.lastSeenAt, now);
    return share.email;
}

QString personName(const Share& share)
{
    // A name that is present but empty also falls back to the address.
    return share.person && !share.person->isEmpty() ? *share.person : share.email;
}

QString avatarLetters(const Share& share)
{
    const QString letters = share.email.left(2).toUpper();
    // An address too short for two letters still gets a mark on its disc.
    return letters.isEmpty() ? QStringLiteral("?") : letters;
}

QString inviteAddress(const QString& typed)
{
    const QString address = typed.trimmed();
    if (!address.contains(QLatin1Char('@')))
        return {};
    return address;
}

QString accessLabel(const QString& access)
{
    // Any value other than exactly "write" reads as view only.
    return access == QStringLiteral("write") ? QStringLiteral("Can edit") : QStringLiteral("Can view");
}

} // namespace orvel::sharing
