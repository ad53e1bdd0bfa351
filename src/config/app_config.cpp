// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "config/app_config.h"

#include <QHostAddress>
#include <QUrl>

namespace orvel {

namespace {

// Settles which service address and request timeout the process uses. Each getter tries the value
// set in this process first, then the environment, then the built-in default. Overrides live in
// function-local statics shared by all callers. checkBase is separate: neither the setter nor the
// getters call it, so a caller must ask it before relying on a base.
constexpr std::chrono::milliseconds kDefaultRequestTimeout{30'000};

std::chrono::milliseconds& overrideTimeout()
{
    static std::chrono::milliseconds timeout{0};
    return timeout;
}

std::optional<QString>& overrideBase()
{
    static std::optional<QString> base;
    return base;
}

QString trimmed(QString base)
{
    base = base.trimmed();
    // Removes every trailing slash, so "host//" becomes "host" and apiUrl gives "host/api".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Only reads a literal IP address and looks nothing up; any other name gives a null address
    // and counts as not loopback.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

QString AppConfig::apiBase()
{
    if (overrideBase())
        return *overrideBase();
    const QByteArray env = qgetenv("ORVEL_API_BASE");
    // A blank variable counts as unset.
    if (!env.trimmed().isEmpty())
        return trimmed(QString::fromUtf8(env));
    return trimmed(QStringLiteral(ORVEL_API_BASE_DEFAULT));
}

QString AppConfig::apiUrl()
{
    return apiBase() + QStringLiteral("/api");
}

void AppConfig::setApiBase(const QString& base)
{
    overrideBase() = trimmed(base);
}

std::chrono::milliseconds AppConfig::requestTimeout()
{
    // Zero means no override.
    if (overrideTimeout().count() > 0)
        return overrideTimeout();
    bool ok = false;
    const qint64 ms = qEnvironmentVariable("ORVEL_REQUEST_TIMEOUT_MS").trimmed().toLongLong(&ok);
    // "5000" gives five seconds; "5s", "-1" or an unset variable falls through to the default.
    if (ok && ms > 0)
        return std::chrono::milliseconds(ms);
    return kDefaultRequestTimeout;
}

void AppConfig::setRequestTimeout(std::chrono::milliseconds timeout)
{
    overrideTimeout() = timeout;
}

std::optional<QString> AppConfig::checkBase(const QString& base)
{
    const QUrl url(base, QUrl::StrictMode);
    // Text without a host, such as a relative path, is refused here before its scheme is looked
    // at.
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("The service address \"%1\" is not a valid URL.").arg(base);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return std::nullopt;
    if (scheme == QLatin1String("http")) {
        if (isLoopbackHost(url.host()))
            return std::nullopt;
        return QStringLiteral("The service address \"%1\" uses plain http on a host that is not this "
                              "machine. Use https:// so that passwords and tokens stay private.")
            .arg(base);
    }
    return QStringLiteral("The service address \"%1\" must start with https:// "
                          "(or http:// for this machine).")
        .arg(base);
}

} // namespace orvel
