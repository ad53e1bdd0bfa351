// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/settings_texts.h"

#include <QUrl>

namespace orvel::settings {

// Turns settings values into the wording and choices shown on the settings page; each function
// works from its argument alone and keeps no state, and updatesNote builds its sentence on
// webAddress.
QString webAddress(const QString& origin)
{
    const QUrl url(origin);
    // Text that yields no host, such as a bare word, comes back unchanged.
    if (!url.isValid() || url.host().isEmpty())
        return origin;
    const int defaultPort = url.scheme() == QStringLiteral("https") ? 443 : 80;
    const int port = url.port(defaultPort);
    QString host = url.host();
    // QUrl::host gives an IPv6 address without its brackets, so they are put back; otherwise ::1
    // on port 8000 would read ::1:8000 instead of [::1]:8000.
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return port == defaultPort ? host : host + QLatin1Char(':') + QString::number(port);
}

QString updatesNote(const QString& origin)
{
    return QStringLiteral("Builds published on ") + webAddress(origin)
        + QStringLiteral(" are offered here and at app start.");
}

QString opacityHint(int percent)
{
    return percent > 0 ? QStringLiteral("Lower it to let your wallpaper through.")
                       : QStringLiteral("Fully transparent: only the text shows.");
}

WeekStart weekStartOf(int weekStartsOn)
{
    if (weekStartsOn == 1)
        return WeekStart::monday;
    if (weekStartsOn == 7)
        return WeekStart::sunday;
    return WeekStart::other;
}

QString weekendSubtitle(bool shown)
{
    return shown ? QStringLiteral("The whole week, seven columns.")
                 : QStringLiteral("Monday to Friday, so the five columns are wider.");
}

} // namespace orvel::settings
