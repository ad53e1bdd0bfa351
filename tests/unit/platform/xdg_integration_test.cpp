// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/xdg_integration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace orvel;

namespace {

// Exercises the code that registers the program with a Linux desktop: building Exec lines, editing
// mimeapps.list, and writing the autostart and link handler entries. The text functions are
// checked with tables of input and expected output. The installers run against a temporary XDG
// tree, which must be set up before they are called, and the resulting files are then read back.
// The last tests cover the situations where nothing may be written: a program in a build folder,
// and entries already installed system-wide.
QString readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened yields a marker instead of an empty string, so a failed
    // comparison tells a missing file from an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(file.readAll());
}

// Replaces whatever the file held. The parent folder has to exist already, as it is not created
// here. A failed open ends just this helper, since ASSERT_TRUE returns from the function it stands
// in, and the calling test carries on with a recorded failure. The file is closed on return, so
// the code under test sees the full contents.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Points the XDG folders, the user's and the system's, at a temporary tree for the life of
// the test, so that entries installed on this machine play no part.
class XdgHome {
public:
    XdgHome()
    {
        // The old values are appended in the order of folders(), without their names, and the
        // destructor relies on that order.
        for (const auto& [name, path] : folders()) {
            m_old << qgetenv(name);
            qputenv(name, path.toUtf8());
        }
    }
    ~XdgHome()
    {
        // Walks folders() in the same order as the constructor, so position i belongs to the same
        // variable. A variable that was unset comes back as an empty one, which the XDG rules
        // treat alike.
        qsizetype i = 0;
        for (const auto& [name, path] : folders())
            qputenv(name, m_old[i++]);
    }
    // These are paths and nothing more: the temporary root exists, but the folders below it do not
    // until a test or the code under test makes them. One test relies on this to put a plain file
    // where config() should be.
    [[nodiscard]] QString config() const { return m_dir.path() + QStringLiteral("/config"); }
    [[nodiscard]] QString data() const { return m_dir.path() + QStringLiteral("/data"); }
    [[nodiscard]] QString systemConfig() const { return m_dir.path() + QStringLiteral("/etc/xdg"); }
    [[nodiscard]] QString systemData() const { return m_dir.path() + QStringLiteral("/usr/share"); }
    [[nodiscard]] QString root() const { return m_dir.path(); }

private:
    // The one list of redirected variables, used for both saving and restoring. A variable added
    // here is covered by both, as long as the order stays the same between the two calls.
    [[nodiscard]] std::vector<std::pair<const char*, QString>> folders() const
    {
        return {{"XDG_CONFIG_HOME", config()},
                {"XDG_DATA_HOME", data()},
                {"XDG_CONFIG_DIRS", systemConfig()},
                {"XDG_DATA_DIRS", systemData()}};
    }

    // Removed with its contents after the destructor body has run, so the environment no longer
    // points into the tree when it disappears.
    QTemporaryDir m_dir;
    QList<QByteArray> m_old;
};

} // namespace

// Compares whole Exec values, because quoting, percent doubling and backslash doubling act on the
// same text and a check of one alone could miss a wrong combination.
TEST(ExecLine, QuotesAndEscapesWhatTheDesktopEntryRulesReserve)
{
    struct Case {
        QStringList arguments;
        QString expected;
    };
    // A space or an apostrophe is enough to put the argument in quotes, though neither is escaped.
    // The %u argument passes through as a field code, while the percent sign in a path is doubled
    // to keep it literal. In the escaping case d\e first becomes d\\e by quoting and then d\\\\e
    // by the doubling, whereas a"b gains one backslash and then has it doubled to two.
    const Case cases[] = {
        {{QStringLiteral("/usr/bin/orvel"), QStringLiteral("--agent")}, QStringLiteral("/usr/bin/orvel --agent")},
        {{QStringLiteral("/opt/my apps/orvel"), QStringLiteral("--open-url"), QStringLiteral("%u")},
         QStringLiteral("\"/opt/my apps/orvel\" --open-url %u")},
        // Inside quotes `"`, `$`, backtick and backslash get a backslash, and every backslash of
        // the value is then doubled by the string escaping of the file.
        {{QStringLiteral("/tmp/a\"b$c`d\\e")}, QStringLiteral("\"/tmp/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e\"")},
        {{QStringLiteral("/tmp/100%/orvel")}, QStringLiteral("/tmp/100%%/orvel")},
        {{QStringLiteral("/tmp/it's")}, QStringLiteral("\"/tmp/it's\"")},
    };
    // The result is an optional, so a refused line also fails the comparison. The arguments are
    // joined with a bar to show where one ends in the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(xdg::execLine(c.arguments), c.expected) << c.arguments.join(QLatin1Char('|')).toStdString();
}

TEST(ExecLine, RefusesAControlCharacter)
{
    // A line break would end the Exec line early and turn the rest of the path into a line of its
    // own in the entry, so no value is returned.
    EXPECT_FALSE(xdg::execLine({QStringLiteral("/tmp/a\nb")}).has_value());
}

TEST(WithDefaultHandler, SetsTheSchemeAndKeepsEveryOtherLine)
{
    const QString scheme = QStringLiteral("x-scheme-handler/orvel");
    const QString id = QStringLiteral("orvel-link.desktop");
    struct Case {
        const char* name;
        QString before;
        QString after;
    };
    // The cases fix the exact layout. A new group is set off by a blank line unless the file was
    // empty, and a new key goes after the last entry of its group, ahead of the blank line that
    // follows. An existing key is recognised with spaces around the equals sign and keeps its
    // position. A missing final line break is added, and the same key under another group does not
    // count as a match.
    const Case cases[] = {
        {"empty file", QString(), QStringLiteral("[Default Applications]\nx-scheme-handler/orvel=orvel-link.desktop;\n")},
        {"other group only",
         QStringLiteral("[Added Associations]\ntext/plain=gedit.desktop;\n"),
         QStringLiteral("[Added Associations]\ntext/plain=gedit.desktop;\n\n"
                        "[Default Applications]\nx-scheme-handler/orvel=orvel-link.desktop;\n")},
        {"added to the existing group, before the next one",
         QStringLiteral("[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\nimage/png=eog.desktop;\n"),
         QStringLiteral("[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/orvel=orvel-link.desktop;\n\n"
                        "[Added Associations]\nimage/png=eog.desktop;\n")},
        {"an old choice is replaced in place",
         QStringLiteral("[Default Applications]\nx-scheme-handler/orvel = old.desktop\ntext/html=firefox.desktop"),
         QStringLiteral("[Default Applications]\nx-scheme-handler/orvel=orvel-link.desktop;\ntext/html=firefox.desktop\n")},
        {"a line of another group is left alone",
         QStringLiteral("[Added Associations]\nx-scheme-handler/orvel=other.desktop;\n[Default Applications]\n"),
         QStringLiteral("[Added Associations]\nx-scheme-handler/orvel=other.desktop;\n[Default Applications]\n"
                        "x-scheme-handler/orvel=orvel-link.desktop;\n")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xdg::withDefaultHandler(c.before, scheme, id), c.after) << c.name;
}

TEST(InstallLinkHandler, WritesTheEntryAndKeepsTheUsersOtherChoices)
{
    XdgHome home;
    // Made here because writeAll() needs it. The data folder is left out on purpose of the setup,
    // so the installer has to create the path to its entry itself.
    QDir().mkpath(home.config());
    writeAll(home.config() + QStringLiteral("/mimeapps.list"),
             "[Default Applications]\ntext/html=firefox.desktop\n");

    EXPECT_EQ(xdg::installLinkHandler(QStringLiteral("/opt/orvel app/orvel")), std::nullopt);

    const QString entry = readAll(home.data() + QStringLiteral("/applications/orvel-link.desktop"));
    // The line breaks at both ends of the searched text make it match a whole line. The path has a
    // space and therefore appears in quotes.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=\"/opt/orvel app/orvel\" --open-url %u\n"))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=x-scheme-handler/orvel;\n")));
    EXPECT_EQ(readAll(home.config() + QStringLiteral("/mimeapps.list")),
              QStringLiteral("[Default Applications]\ntext/html=firefox.desktop\n"
                             "x-scheme-handler/orvel=orvel-link.desktop;\n"));

    // A second start changes nothing.
    EXPECT_EQ(xdg::installLinkHandler(QStringLiteral("/opt/orvel app/orvel")), std::nullopt);
    // The desktop id stands once in the single handler line, so a count of 2 would mean the second
    // call had added a duplicate.
    EXPECT_EQ(readAll(home.config() + QStringLiteral("/mimeapps.list")).count(QStringLiteral("orvel-link")), 1);
}

TEST(InstallAgentAutostart, RefreshesTheEntryWhenTheProgramMoved)
{
    XdgHome home;
    const QString path = home.config() + QStringLiteral("/autostart/orvel-agent.desktop");

    EXPECT_EQ(xdg::installAgentAutostart(QStringLiteral("/old/orvel")), std::nullopt);
    EXPECT_TRUE(readAll(path).contains(QStringLiteral("\nExec=/old/orvel --agent\n")));

    // The entry exists by now but names the old path, so leaving an existing file untouched would
    // fail here. The check for /old/ below also rules out a second Exec line being appended.
    EXPECT_EQ(xdg::installAgentAutostart(QStringLiteral("/new/orvel")), std::nullopt);
    EXPECT_TRUE(readAll(path).contains(QStringLiteral("\nExec=/new/orvel --agent\n")));
    EXPECT_FALSE(readAll(path).contains(QStringLiteral("/old/")));
}

TEST(InstallAgentAutostart, ReportsAFolderThatCannotBeMade)
{
    // The temporary root exists, so the plain file can be written at the config path, and no
    // autostart folder can then be made beneath it.
    XdgHome home;
    // A file where the configuration folder should be.
    writeAll(home.config(), "not a folder");
    const auto error = xdg::installAgentAutostart(QStringLiteral("/usr/bin/orvel"));
    // Stops the test before the empty optional would be dereferenced on the next line.
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("autostart")));
}

TEST(RunsFromBuildFolder, TellsACheckoutBuildFromAnInstalledProgram)
{
    QTemporaryDir dir;
    const QString build = dir.path() + QStringLiteral("/build/default");
    ASSERT_TRUE(QDir().mkpath(build + QStringLiteral("/src/app")));
    // The file is empty, so its presence in a folder above the program is what marks a build. The
    // program paths below are never created, which means the answer must come from the path and
    // the folders, not from the program file.
    writeAll(build + QStringLiteral("/CMakeCache.txt"), "");

    EXPECT_TRUE(xdg::runsFromBuildFolder(build + QStringLiteral("/src/app/orvel")));
    EXPECT_TRUE(xdg::runsFromBuildFolder(build + QStringLiteral("/orvel")));
    EXPECT_FALSE(xdg::runsFromBuildFolder(dir.path() + QStringLiteral("/usr/bin/orvel")));
    // This very test program runs from the build folder.
    EXPECT_TRUE(xdg::runsFromBuildFolder(QCoreApplication::applicationFilePath()));
}

namespace {

// Whatever writes itself into the user's desktop configuration must be missing afterwards.
void expectNothingWritten(const XdgHome& home)
{
    // EXPECT rather than ASSERT, so one stray file does not hide the others in the report.
    EXPECT_FALSE(QFileInfo::exists(home.config() + QStringLiteral("/autostart/orvel-agent.desktop")));
    EXPECT_FALSE(QFileInfo::exists(home.data() + QStringLiteral("/applications/orvel-link.desktop")));
    EXPECT_FALSE(QFileInfo::exists(home.config() + QStringLiteral("/mimeapps.list")));
}

} // namespace

TEST(DesktopIntegration, FromABuildFolderWritesNothing)
{
    XdgHome home;
    const QString build = home.root() + QStringLiteral("/checkout/build/default");
    ASSERT_TRUE(QDir().mkpath(build + QStringLiteral("/src/app")));
    writeAll(build + QStringLiteral("/CMakeCache.txt"), "");
    const QString program = build + QStringLiteral("/src/app/orvel");

    // Skipping the work counts as success: no error comes back, and the check that follows shows
    // that nothing was written either.
    EXPECT_EQ(xdg::installAgentAutostart(program), std::nullopt);
    EXPECT_EQ(xdg::installLinkHandler(program), std::nullopt);
    expectNothingWritten(home);
}

TEST(DesktopIntegration, InstalledEntriesGetNoPerUserCopies)
{
    XdgHome home;
    ASSERT_TRUE(QDir().mkpath(home.systemConfig() + QStringLiteral("/autostart")));
    ASSERT_TRUE(QDir().mkpath(home.systemData() + QStringLiteral("/applications")));
    // A bare group header is enough, as the installers are expected to go by the presence of the
    // system entry and not by its Exec line.
    writeAll(home.systemConfig() + QStringLiteral("/autostart/orvel-agent.desktop"), "[Desktop Entry]\n");
    writeAll(home.systemData() + QStringLiteral("/applications/orvel-link.desktop"), "[Desktop Entry]\n");

    // Rules out the other reason for writing nothing. Without this check the test could pass
    // because the path was taken for a build folder.
    EXPECT_FALSE(xdg::runsFromBuildFolder(QStringLiteral("/usr/bin/orvel")));
    EXPECT_TRUE(xdg::agentAutostartInstalled());
    EXPECT_TRUE(xdg::linkHandlerInstalled());
    EXPECT_EQ(xdg::installAgentAutostart(QStringLiteral("/usr/bin/orvel")), std::nullopt);
    EXPECT_EQ(xdg::installLinkHandler(QStringLiteral("/usr/bin/orvel")), std::nullopt);
    expectNothingWritten(home);
}
