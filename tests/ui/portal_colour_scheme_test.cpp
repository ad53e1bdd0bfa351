// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "support/notification_bus.h"
#include "theme/system_colour_scheme.h"

#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace orvel;

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");

// The Settings side of a desktop portal: answers Read with the scheme it holds and announces
// changes as SettingChanged, as xdg-desktop-portal does for the desktop's dark-style switch.
class FakePortal : public QDBusVirtualObject {
public:
    FakePortal(QDBusConnection bus, uint scheme) : m_bus(std::move(bus)), m_scheme(scheme)
    {
        moveToThread(&m_thread);
        m_thread.start();
        m_bus.registerVirtualObject(kPortalPath, this);
        m_bus.registerService(kPortalService);
    }
    ~FakePortal() override
    {
        m_bus.unregisterObject(kPortalPath);
        m_thread.quit();
        m_thread.wait();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QList<QVariant> a = message.arguments();
        if (message.member() == QStringLiteral("Read") && a.value(0).toString() == kAppearance
            && a.value(1).toString() == QStringLiteral("color-scheme")) {
            // Read answers a variant inside a variant.
            const QVariant inner = QVariant::fromValue(QDBusVariant(QVariant::fromValue(m_scheme.loadRelaxed())));
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(inner))));
            return true;
        }
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                                                 QStringLiteral("no such setting")));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    void change(const QString& group, uint scheme)
    {
        if (group == kAppearance)
            m_scheme.storeRelaxed(scheme);
        QDBusMessage signal = QDBusMessage::createSignal(kPortalPath, kSettings, QStringLiteral("SettingChanged"));
        signal << group << QStringLiteral("color-scheme") << QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme)));
        m_bus.send(signal);
    }

private:
    QThread m_thread;
    QDBusConnection m_bus;
    QAtomicInteger<uint> m_scheme;
};

} // namespace

// "Follow system" follows the desktop while the app runs: the first answer of the portal, then
// every change it announces, and nothing that concerns another setting.
TEST(PortalColourScheme, FollowsTheStartValueAndEveryLiveChange)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isUp());
    FakePortal portal(bus.connect(QStringLiteral("portal")), 1);
    PortalColourScheme scheme(bus.connect(QStringLiteral("app")));
    QSignalSpy changed(&scheme, &SystemColourScheme::changed);

    ASSERT_TRUE(QTest::qWaitFor([&] { return scheme.preference() == SchemePreference::dark; }, 5000));

    portal.change(kAppearance, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheme.preference() == SchemePreference::light; }, 5000));

    portal.change(QStringLiteral("org.gnome.desktop.interface"), 1);
    portal.change(kAppearance, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheme.preference() == SchemePreference::dark; }, 5000));
    EXPECT_EQ(changed.count(), 3);
}
