// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/system_colour_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace orvel {
namespace {

// Tracks the desktop's light or dark preference over D-Bus. The constructor subscribes to changes
// and then asks for the current value without blocking. Both answers are unwrapped, mapped to a
// SchemePreference and handed to update, which emits changed only when the stored value differs.
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colourSchemeKey = QStringLiteral("color-scheme");

// The portal's Read wraps the value in one variant more than SettingChanged does.
QVariant unwrap(QVariant value)
{
    // Loops rather than unwrapping once, so either nesting depth ends at the plain value.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

SchemePreference preferenceFromPortal(uint value)
{
    switch (value) {
    case 1: return SchemePreference::dark;
    case 2: return SchemePreference::light;
    // Covers 0 as well as values outside the known ones.
    default: return SchemePreference::unknown;
    }
}

PortalColourScheme::PortalColourScheme(QObject* parent)
    : PortalColourScheme(QDBusConnection::sessionBus(), parent)
{
}

PortalColourScheme::PortalColourScheme(QDBusConnection bus, QObject* parent) : SystemColourScheme(parent)
{
    // With no bus the object stays usable and keeps answering unknown.
    if (!bus.isConnected())
        return;
    // QtDBus matches the slot's parameters by their registered type names, and QDBusVariant's
    // is registered only on first use: without this the connection silently never forms, and
    // only the value read at start would ever apply.
    qRegisterMetaType<QDBusVariant>();
    // Subscribing before the read means a change made between the two is still delivered.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString,QString,QDBusVariant)));

    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    read << appearance << colourSchemeKey;
    // The call gives up after 2000 ms. The watcher is a child of this object, so it goes away with
    // it if no reply has come.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        // Deletion is deferred because the watcher is still emitting its signal here.
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // A failed read leaves the current preference as it is.
        if (reply.isError())
            return;
        bool ok = false;
        const uint value = unwrap(reply.argumentAt(0)).toUInt(&ok);
        if (ok)
            update(preferenceFromPortal(value));
    });
}

void PortalColourScheme::onSettingChanged(const QString& group, const QString& key,
                                          const QDBusVariant& value)
{
    // The portal sends this signal for other settings too.
    if (group != appearance || key != colourSchemeKey)
        return;
    bool ok = false;
    const uint raw = unwrap(value.variant()).toUInt(&ok);
    // A value that is not a number resets the preference to unknown, whereas the first read
    // ignores one.
    update(ok ? preferenceFromPortal(raw) : SchemePreference::unknown);
}

void PortalColourScheme::update(SchemePreference preference)
{
    if (preference == m_preference)
        return;
    // Stored before the signal so that slots calling preference() see the new value.
    m_preference = preference;
    Q_EMIT changed();
}

void FixedColourScheme::setPreference(SchemePreference preference)
{
    if (preference == m_preference)
        return;
    m_preference = preference;
    Q_EMIT changed();
}

} // namespace orvel
