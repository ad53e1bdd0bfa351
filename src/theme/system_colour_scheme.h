// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusVariant;

namespace orvel {

enum class SchemePreference { unknown, light, dark };

// The desktop's light-or-dark preference, for the "follow the system" theme mode.
class SystemColourScheme : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] virtual SchemePreference preference() const = 0;

Q_SIGNALS:
    void changed();
};

// The value of org.freedesktop.appearance color-scheme: 1 prefers dark, 2 prefers light.
[[nodiscard]] SchemePreference preferenceFromPortal(uint value);

// Reads the preference from the XDG desktop portal over the session bus and follows its
// changes. Answers unknown until the portal has replied, and for good when there is none.
class PortalColourScheme : public SystemColourScheme {
    Q_OBJECT
public:
    explicit PortalColourScheme(QObject* parent = nullptr);
    // On a bus of the caller's choosing (tests run a private one).
    explicit PortalColourScheme(QDBusConnection bus, QObject* parent = nullptr);
    [[nodiscard]] SchemePreference preference() const override { return m_preference; }

private Q_SLOTS:
    // QtDBus delivers signals only to named slots.
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void update(SchemePreference preference);

    SchemePreference m_preference = SchemePreference::unknown;
};

// A preference set by hand: for tests, and where no desktop is asked.
class FixedColourScheme : public SystemColourScheme {
    Q_OBJECT
public:
    explicit FixedColourScheme(SchemePreference preference = SchemePreference::unknown,
                               QObject* parent = nullptr)
        : SystemColourScheme(parent), m_preference(preference)
    {
    }
    [[nodiscard]] SchemePreference preference() const override { return m_preference; }
    void setPreference(SchemePreference preference);

private:
    SchemePreference m_preference;
};

} // namespace orvel
