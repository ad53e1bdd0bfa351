// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The desktop's link handler as a process (`orvel --open-url LINK`): a tick-off link acts only
// with the widget session's token, whoever else makes one.
#include "e2e/cli_fixture.h"

#include "platform/sqlite_shared_store.h"
#include "services/settings_service.h"
#include "services/widget_service.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace orvel::test {
namespace {

QString appBinary() { return QString::fromLocal8Bit(qgetenv("ORVEL_APP_BIN")).trimmed(); }

class ToggleLinkProcess : public CliTest {
protected:
    void SetUp() override
    {
        if (appBinary().isEmpty())
            GTEST_SKIP() << "orvel is not built (ORVEL_APP_BIN is empty)";
        CliTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_EQ(cli->registerAccount(kim).code, 0);
        task = cli->add(kim, {QStringLiteral("Pay rent")});
        ASSERT_GT(task, 0);
    }

    // The desktop's data folder, where the widget keeps its shared store.
    [[nodiscard]] QString storePath() const
    {
        return home.filePath(QStringLiteral("data/orvel/shared-store.sqlite3"));
    }

    // Opens link as the desktop would; gives what the handler wrote on standard error.
    QString open(const QString& link)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("ORVEL_TOKEN_FILE"), cli->tokenFile(kim));
        env.insert(QStringLiteral("ORVEL_API_BASE"), server.baseUrl());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No session bus: a refused link has no desktop to tell but standard error.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProgram(appBinary());
        process.setArguments({QStringLiteral("--open-url"), link});
        process.start();
        EXPECT_TRUE(process.waitForFinished(30000)) << link.toStdString();
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
        return QString::fromUtf8(process.readAllStandardError());
    }

    [[nodiscard]] bool completed() const
    {
        const auto found = taskIn(cli->json(kim, {QStringLiteral("list")}), task);
        return found.is_object() && found.at("completed").as_bool();
    }

    const QString kim = QStringLiteral("kim");
    QTemporaryDir home;
    std::int64_t task = 0;
};

TEST_F(ToggleLinkProcess, ALinkWithoutTheWidgetsTokenChangesNothing)
{
    const QString refused = QStringLiteral("Widget toggle refused: the link did not come from the widget");
    EXPECT_TRUE(open(QStringLiteral("orvel://toggle?id=%1").arg(task)).contains(refused));
    EXPECT_FALSE(completed());

    // A session the widget began, and a link that guesses its token.
    {
        SqliteSharedStore store(storePath());
        SettingsService settings{store};
        WidgetService widget{store, settings};
        ASSERT_FALSE(widget.startLinkSession().isEmpty());
    }
    EXPECT_TRUE(open(QStringLiteral("orvel://toggle?id=%1&token=guess").arg(task)).contains(refused));
    EXPECT_FALSE(completed());
}

TEST_F(ToggleLinkProcess, TheWidgetsOwnLinkTicksTheTaskOff)
{
    QString link;
    {
        SqliteSharedStore store(storePath());
        SettingsService settings{store};
        WidgetService widget{store, settings};
        widget.startLinkSession();
        link = widget.toggleLink(task);
    }
    const QString err = open(link);
    EXPECT_FALSE(err.contains(QStringLiteral("refused"))) << err.toStdString();
    EXPECT_TRUE(completed());
}

} // namespace
} // namespace orvel::test
