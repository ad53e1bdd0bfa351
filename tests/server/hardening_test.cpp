// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <sstream>

namespace orvel::servertest {
namespace {

using boost::json::object;

// Keeps the set-user-ID, set-group-ID and sticky bits along with the nine permission bits, so a
// stray special bit also breaks a comparison. A path that can't be read gives 0, which equals none
// of the modes expected below, so a missing file fails the check.
unsigned modeOf(const std::filesystem::path &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return 0;
    }
    return info.st_mode & 07777;
}

TEST(FilesAtRest, TheDatabaseItsLogAndTheFilesAreForThisAccountOnlyWhateverTheUmask)
{
    // A umask of 0 takes nothing away from the modes a program asks for, so tight modes can only
    // come from the server itself. Child processes inherit the umask, hence it is set before the
    // server is made and put back straight after for the rest of this process.
    const mode_t previous = ::umask(0);
    ServerProcess server;
    ::umask(previous);
    TestClient api(server.host(), server.port());
    (void)testkit::signUp(api, "private");
    const auto task = createdId(api.post("/api/todos/", object{{"title", "with a file"}}));
    // The upload puts a file into the attachments folder; with the folder empty, the loop at the
    // end would check nothing.
    ASSERT_EQ(api.upload("/api/todos/" + std::to_string(task) + "/attachments/", "a.txt", "secret").status, 201);

    const auto db = server.dbPath().string();
    // SQLite keeps the -wal and -shm files beside a database in write-ahead mode while it is open,
    // so they are checked with the server still running. They can hold the same rows as the main
    // file and need the same mode.
    for (const std::string &file : {db, db + "-wal", db + "-shm"}) {
        EXPECT_EQ(modeOf(file), 0600U) << file;
    }
    EXPECT_EQ(modeOf(server.dataDir()), 0700U);
    EXPECT_EQ(modeOf(server.dataDir() / "attachments"), 0700U);
    for (const auto &entry : std::filesystem::directory_iterator(server.dataDir() / "attachments")) {
        EXPECT_EQ(modeOf(entry.path()), 0600U) << entry.path();
    }
}

TEST(FilesAtRest, AnExistingDatabaseOthersCanReadIsWarnedAboutAtStart)
{
    ServerProcess server;
    server.stop();
    // A database the server made itself must start without a warning, which ties the warning after
    // the restart to the changed mode.
    EXPECT_EQ(server.log().find("warning"), std::string::npos) << server.log();
    ::chmod(server.dbPath().c_str(), 0644);
    server.restart();
    const std::string log = server.log();
    EXPECT_NE(log.find("warning: other accounts can read or write " + server.dbPath().string() + " (mode 0644)"),
              std::string::npos)
        << log;
}

// A folder of this test's own, for databases planted by hand.
class PlantedDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so it needs a string of its own
        // that may be changed.
        std::string pattern = (std::filesystem::temp_directory_path() / "orvel-planted-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Port 0 lets the system pick a free port. A server that refuses the database exits by itself;
    // one that accepts it would go on serving until the three seconds are up, which is why callers
    // check timedOut before the exit status.
    testkit::RunResult serveOn(const std::filesystem::path &db)
    {
        return testkit::runServerCommand({"--db", db.string(), "--listen", "127.0.0.1:0"}, std::chrono::seconds(3));
    }

    std::filesystem::path m_dir;
};

TEST_F(PlantedDatabase, AFileOthersMayWriteOrAnotherAccountOwnsIsRefused)
{
    const auto db = m_dir / "orvel.sqlite";
    {
        // The planted file is a copy of a real database, taken once its server has stopped, so its
        // content gives no reason to refuse it and only mode and owner are left.
        ServerProcess made;
        made.stop();
        std::filesystem::copy_file(made.dbPath(), db);
    }
    ::chmod(db.c_str(), 0666);
    auto writable = serveOn(db);
    EXPECT_FALSE(writable.timedOut);
    EXPECT_NE(writable.status, 0);
    EXPECT_NE(writable.err.find("refusing to open " + db.string()), std::string::npos) << writable.err;

    ::chmod(db.c_str(), 0600);
    // With the mode back at 0600, the owner is the only thing left to object to. chown is tried
    // only as root, and a failed chown also skips the rest; the check of the writable file has run
    // by then. Root can open files of other accounts, so the refusal has to come from looking at
    // the owner.
    if (::geteuid() != 0 || ::chown(db.c_str(), 65534, 65534) != 0) {
        GTEST_SKIP() << "handing a file to another account needs root";
    }
    auto foreign = serveOn(db);
    EXPECT_FALSE(foreign.timedOut);
    EXPECT_NE(foreign.status, 0);
    EXPECT_NE(foreign.err.find("another account"), std::string::npos) << foreign.err;
}

TEST_F(PlantedDatabase, ALinkPlantedWhereTheDatabaseWillBeIsNotFollowed)
{
    const auto db = m_dir / "orvel.sqlite";
    const auto target = m_dir / "elsewhere.sqlite";
    // The link points at a file that does not exist yet. Opening it with permission to create
    // would make the target, so the test checks for the target as well as for the exit status.
    std::filesystem::create_symlink(target, db);
    auto result = serveOn(db);
    EXPECT_FALSE(result.timedOut);
    EXPECT_NE(result.status, 0);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST(Listening, ASecondServerOnAPortInUseFailsInsteadOfSharingIt)
{
    ServerProcess first;
    // The second server gets a folder and database of its own, so the port is all that the two
    // compete for. If both could bind it, the second would keep running and time out.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvel-second-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    auto second = testkit::runServerCommand(
        {"--db", pattern + "/db", "--listen", "127.0.0.1:" + std::to_string(first.port())}, std::chrono::seconds(3));
    std::filesystem::remove_all(pattern);
    EXPECT_FALSE(second.timedOut);
    EXPECT_NE(second.status, 0);
    EXPECT_NE(second.err.find("address already in use"), std::string::npos) << second.err;
}

TEST(HttpDetails, AKnownPathWithAMethodItDoesNotServeIs405WithAllow)
{
    auto person = newPerson(sharedServer(), "methods");
    // The Allow text is compared whole: methods in alphabetical order, with HEAD wherever GET is
    // served. This test makes no task first and still expects 405 for task 1.
    const struct {
        const char *method;
        const char *path;
        const char *allow;
    } cases[] = {
        {"PUT", "/api/todos/1/", "DELETE, GET, HEAD, PATCH"},
        {"DELETE", "/api/categories/", "GET, HEAD, POST"},
        {"POST", "/api/auth/me/", "GET, HEAD, PATCH"},
        {"GET", "/api/auth/token/", "POST"},
    };
    for (const auto &c : cases) {
        auto reply = person.api().send(c.method, c.path, "");
        EXPECT_EQ(reply.status, 405) << c.method << " " << c.path;
        EXPECT_EQ(reply.header("Allow"), c.allow) << c.method << " " << c.path;
        EXPECT_FALSE(text(reply.object(), "detail").empty());
    }
    // An unknown path stays 404 whatever the method, and a served method still works, so the 405
    // answer covers no more than it should.
    EXPECT_EQ(person.api().send("PUT", "/api/nothing-here/", "").status, 404);
    EXPECT_EQ(person.api().get("/api/todos/").status, 200);
}

TEST(HttpDetails, JsonBodiesAreTakenOnlyAsApplicationJson)
{
    auto person = newPerson(sharedServer(), "mediatype");
    const std::string body = R"({"title": "typed"})";
    // Letter case, parameters after the semicolon and a space before it make no difference to the
    // type.
    for (const char *type : {"application/json", "application/json; charset=utf-8", "Application/JSON ;charset=UTF-8"}) {
        EXPECT_EQ(person.api().send("POST", "/api/todos/", body, type).status, 201) << type;
    }
    // "application/jsonx" would pass a check that only compares the beginning, and an empty type
    // is not taken to mean JSON.
    for (const char *type : {"text/plain", "application/x-www-form-urlencoded", "application/jsonx", ""}) {
        auto reply = person.api().send("POST", "/api/todos/", body, type);
        EXPECT_EQ(reply.status, 415) << type;
        EXPECT_FALSE(text(reply.object(), "detail").empty()) << type;
    }
    // Three accepted bodies made three tasks; the four refused ones left none behind.
    EXPECT_EQ(person.api().get("/api/todos/").array().size(), 3U);
}

TEST(HttpDetails, ControlCharactersAreStrippedFromWhatPeopleType)
{
    auto person = newPerson(sharedServer(), "controls");
    auto &api = person.api();
    // The length of 23 is given because the text holds a zero byte, where a plain literal would
    // end. Of the 23 bytes the carriage return, the zero and the backspace go, leaving 20; the
    // line feed and the tab stay. In the title only the escape byte is dropped, so the printable
    // "[31m" remains.
    auto task = api.post("/api/todos/", object{{"title", "Pay\x07 the\x1b[31m bill\xc2\x85"},
                                              {"notes", std::string("first\r\nsecond\tcolumn\0\x08!", 23)}});
    ASSERT_EQ(task.status, 201) << describe(task);
    EXPECT_EQ(text(task.object(), "title"), "Pay the[31m bill");
    EXPECT_EQ(text(task.object(), "notes"), std::string("first\nsecond\tcolumn!"));

    auto group = api.post("/api/categories/", object{{"name", "Home\x01work"}, {"color", nullptr}, {"parent", nullptr}});
    EXPECT_EQ(text(group.object(), "name"), "Homework");
    auto me = api.patch("/api/auth/me/", object{{"name", "Sam\x7f Doe"}});
    EXPECT_EQ(text(me.object(), "name"), "Sam Doe") << describe(me);

    // U+202E (right-to-left override) would show "invoice_fdp.exe" as "invoice_exe.pdf".
    const std::string path = "/api/todos/" + std::to_string(idOf(task)) + "/attachments/";
    // The literal is split before "fdp" because a hex escape takes in every hex digit that
    // follows, and "f" and "d" are hex digits.
    auto file = api.upload(path, "invoice_\xe2\x80\xae" "fdp.exe\x01", "MZ");
    ASSERT_EQ(file.status, 201) << describe(file);
    EXPECT_EQ(text(file.object(), "name"), "invoice_fdp.exe");
}

TEST(HttpDetails, MalformedRequestLinesAndLongAddressesAreLoggedAsSuch)
{
    ServerProcess server;
    {
        RawSocket raw(server.port());
        raw.send("GARBAGE\r\n\r\n");
        EXPECT_EQ(statusOf(raw.receive(std::chrono::seconds(3))), 400);
    }
    TestClient api(server.host(), server.port());
    const std::string longPath = "/api/" + std::string(3000, 'x') + "/";
    EXPECT_EQ(api.get(longPath).status, 404);
    server.stop();

    const std::string log = server.log();
    EXPECT_NE(log.find("- (malformed request line) 400 "), std::string::npos) << log;
    // Two spaces before the status would mean that the method and path were logged as empty text.
    EXPECT_EQ(log.find("  400"), std::string::npos) << log;
    std::istringstream lines(log);
    std::string line;
    bool sawLong = false;
    while (std::getline(lines, line)) {
        // The path sent is over 3000 characters long, so a line under 400 shows that the log
        // shortens it. sawLong then makes sure the request was logged at all and not dropped;
        // rfind from position 0 tests how the line begins.
        EXPECT_LT(line.size(), 400U) << line;
        sawLong = sawLong || line.rfind("GET /api/xxxx", 0) == 0;
    }
    EXPECT_TRUE(sawLong) << log;
}

} // namespace
} // namespace orvel::servertest
