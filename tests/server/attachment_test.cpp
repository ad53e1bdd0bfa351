// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_test_support.h"

#include <filesystem>

namespace orvel::servertest {
namespace {

using boost::json::object;

// Checks uploading, listing, downloading and removing a task's attachments through HTTP requests
// to a ServerProcess. Each test signs up its people, makes a task with this helper and uploads to
// that task's attachments route. Tests that count files on disk with storedFiles(), or need their
// own server options, start a private server. The others use the shared one and must not assume
// that it is empty.
std::int64_t makeTask(TestClient &api)
{
    return createdId(api.post("/api/todos/", object{{"title", "with files"}}));
}

// Returns paths relative to the data folder, in whatever order the directory walk gives, so
// callers should compare counts or look at each name by itself. Folders are left out, which means
// an empty folder that stays behind does not count.
std::vector<std::string> storedFiles(const ServerProcess &server)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(server.dataDir())) {
        if (entry.is_regular_file()) {
            names.push_back(std::filesystem::relative(entry.path(), server.dataDir()).string());
        }
    }
    return names;
}

TEST(Attachments, AnUploadIsListedAndDownloadsWithTheTokenOnly)
{
    auto &server = sharedServer();
    auto owner = newPerson(server, "uploader");
    auto stranger = newPerson(server, "peeker");
    const auto task = makeTask(owner.api());
    // The length is given because the literal contains a zero byte: without it the string would
    // end after "hello", and the test would no longer show that binary content survives.
    const std::string bytes("hello\0world", 11);
    auto reply = owner.api().upload("/api/todos/" + std::to_string(task) + "/attachments/", "notes.txt", bytes);
    ASSERT_EQ(reply.status, 201) << describe(reply);
    auto file = reply.object();
    EXPECT_EQ(text(file, "name"), "notes.txt");
    EXPECT_EQ(file.at("size_bytes"), 11);
    EXPECT_EQ(text(file, "size_label"), "11 B");
    EXPECT_EQ(text(file, "content_type"), "text/plain");
    const std::string url = text(file, "url");
    // Compared against the start only, since the rest holds an id. The later requests use this
    // address, so the test stops here if it is wrong.
    ASSERT_EQ(url.rfind(server.baseUrl() + "/api/", 0), 0U) << url;

    auto listed = owner.api().get("/api/todos/" + std::to_string(task) + "/").object().at("attachments").as_array();
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0].as_object(), file);

    auto download = owner.api().getUrl(url);
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, bytes);
    EXPECT_NE(download.header("Content-Disposition").find("notes.txt"), std::string::npos);

    TestClient anonymous(server.host(), server.port());
    // Without a token the answer is 401. A signed-in stranger gets 404, the same as for a file
    // that does not exist, so the answer does not reveal that it does.
    EXPECT_EQ(anonymous.getUrl(url).status, 401);
    EXPECT_EQ(stranger.api().getUrl(url).status, 404);
    EXPECT_EQ(stranger.api().del("/api/attachments/" + std::to_string(idOf(reply)) + "/").status, 404);
}

TEST(Attachments, SizeLabelsAreReadable)
{
    auto person = newPerson(sharedServer(), "sizes");
    const auto task = makeTask(person.api());
    // Chosen around the change of unit: 1023 is the last size shown in bytes, 1536 / 1024 gives
    // 1.5, and 3145728 bytes are exactly 3.0 MB. The first case also shows that an empty file is
    // accepted.
    const std::pair<std::size_t, const char *> cases[] = {{0, "0 B"}, {1023, "1023 B"}, {1536, "1.5 KB"},
                                                          {3 * 1024 * 1024, "3.0 MB"}};
    for (const auto &[size, label] : cases) {
        auto reply = person.api().upload("/api/todos/" + std::to_string(task) + "/attachments/", "f.bin",
                                         std::string(size, 'x'));
        ASSERT_EQ(reply.status, 201) << size;
        EXPECT_EQ(text(reply.object(), "size_label"), label);
    }
}

TEST(Attachments, PathLikeFileNamesStayLabelsAndNeverBecomePaths)
{
    // A server of its own, so that the number of stored files at the end is exact.
    ServerProcess server;
    TestClient api(server.host(), server.port());
    (void)testkit::signUp(api, "pathy");
    const auto task = makeTask(api);
    // Only the part after the last slash or backslash is kept, control characters are dropped, and
    // a name that leaves nothing usable becomes "file".
    const std::pair<const char *, const char *> cases[] = {
        {"../../escape.txt", "escape.txt"},
        {"..\\..\\windows.txt", "windows.txt"},
        {"/etc/passwd", "passwd"},
        {"..", "file"},
        {"", "file"},
        {"tab\tand\x7f.txt", "taband.txt"},
    };
    for (const auto &[sent, kept] : cases) {
        auto reply = api.upload("/api/todos/" + std::to_string(task) + "/attachments/", sent, "data");
        ASSERT_EQ(reply.status, 201) << sent << ": " << describe(reply);
        EXPECT_EQ(text(reply.object(), "name"), kept) << sent;
    }
    // storedFiles() walks the data folder alone, so server.dir() is looked at separately.
    EXPECT_FALSE(std::filesystem::exists(server.dir() / "escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(server.dataDir() / "escape.txt"));
    auto files = storedFiles(server);
    // One stored file for each upload, although two of them are both named "file": equal names
    // must not overwrite each other.
    ASSERT_EQ(files.size(), std::size(cases));
    for (const auto &name : files) {
        EXPECT_EQ(name.rfind("attachments/", 0), 0U) << name;
        // 12 is the length of "attachments/". The rest may hold only lowercase hex digits, so no
        // dot, slash or piece of the sent name gets into the path.
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 12), std::string::npos) << name;
    }
}

TEST(Attachments, RemovingAFileOrItsTaskDeletesTheStoredBytes)
{
    ServerProcess server;
    TestClient api(server.host(), server.port());
    (void)testkit::signUp(api, "remover");
    const auto task = makeTask(api);
    const std::string base = "/api/todos/" + std::to_string(task) + "/attachments/";
    auto first = api.upload(base, "a.pdf", "aaa");
    auto second = api.upload(base, "b.png", "bbb");
    // The content is just three letters, so the type cannot have been worked out from the bytes.
    EXPECT_EQ(text(first.object(), "content_type"), "application/pdf");
    EXPECT_EQ(text(second.object(), "content_type"), "image/png");
    ASSERT_EQ(storedFiles(server).size(), 2U);

    EXPECT_EQ(api.del("/api/attachments/" + std::to_string(idOf(first)) + "/").status, 204);
    EXPECT_EQ(api.getUrl(text(first.object(), "url")).status, 404);
    EXPECT_EQ(storedFiles(server).size(), 1U);

    // The second file was never removed by itself, so the empty folder below shows that deleting
    // the task takes its files along.
    EXPECT_EQ(api.del("/api/todos/" + std::to_string(task) + "/").status, 204);
    EXPECT_TRUE(storedFiles(server).empty());
}

TEST(Attachments, UploadsOverTheLimitAre413)
{
    // The limit is inclusive: 1000 bytes pass and 1001 are refused.
    ServerProcess server({"--max-upload-bytes", "1000"});
    TestClient api(server.host(), server.port());
    (void)testkit::signUp(api, "bigfile");
    const auto task = makeTask(api);
    const std::string path = "/api/todos/" + std::to_string(task) + "/attachments/";
    EXPECT_EQ(api.upload(path, "ok.bin", std::string(1000, 'x')).status, 201);
    auto over = api.upload(path, "big.bin", std::string(1001, 'x'));
    EXPECT_EQ(over.status, 413);
    EXPECT_FALSE(text(over.object(), "detail").empty());
    // Even a body thousands of times over the limit must end in a proper 413 that the client can
    // read, not in a dropped connection.
    auto huge = api.upload(path, "huge.bin", std::string(3 * 1024 * 1024, 'x'));
    EXPECT_EQ(huge.status, 413);
    // Only ok.bin is listed, so the refused uploads left no entry behind.
    EXPECT_EQ(api.get("/api/todos/" + std::to_string(task) + "/").object().at("attachments").as_array().size(), 1U);

    // A JSON body instead of a form has no file part, and the error is reported under that field's
    // name.
    auto missing = api.send("POST", path, "{}", "application/json");
    EXPECT_EQ(missing.status, 400);
    EXPECT_TRUE(missing.object().contains("file"));
}

} // namespace
} // namespace orvel::servertest
