// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_test_support.h"

#include "http/answer_coding.h"

#include <zlib.h>

#include <functional>

namespace orvel::servertest {
namespace {

using boost::json::object;
using namespace orvel::server;

// A GET with headers of our choosing and the body exactly as it travelled (never decoded).
httplib::Result rawGet(const Person &person, const std::string &path, httplib::Headers extra = {})
{
    httplib::Client client(sharedServer().host(), sharedServer().port());
    // Without this, httplib would unpack a gzip body, and the tests could not compare the bytes or
    // sizes that were sent.
    client.set_decompress(false);
    extra.emplace("Authorization", "Bearer " + person.account.access);
    // Asking for identity by default keeps httplib from adding an Accept-Encoding of its own. The
    // header map ignores case and allows duplicates, so the lookup also prevents a second header
    // beside the caller's.
    if (extra.find("Accept-Encoding") == extra.end()) {
        extra.emplace("Accept-Encoding", "identity");
    }
    return client.Get(path, extra);
}

std::string gunzip(const std::string &bytes)
{
    z_stream stream{};
    // 15 is the largest window size, and adding 16 makes zlib expect a gzip header and trailer
    // instead of its own format.
    EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
    std::string out;
    char buffer[16384];
    // zlib declares its input pointer without const, but inflate only reads from it, so the string
    // is not changed.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    // Each round fills the buffer once: 20000 bytes of text come out as 16384 and then 3616. The
    // loop ends at the end of the stream or on an error. Cut-off input yields Z_BUF_ERROR, so it
    // cannot loop for ever, and the final check fails.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    EXPECT_EQ(status, Z_STREAM_END);
    return out;
}

// A null group leaves the tasks without a category. A failed ASSERT leaves only this helper, so
// the calling test would go on with fewer tasks.
void addTasks(TestClient &api, int count, boost::json::value group = nullptr)
{
    for (int i = 0; i < count; ++i) {
        auto reply = api.post("/api/todos/", object{{"title", "A task with a title long enough " + std::to_string(i)},
                                                     {"category", group}});
        ASSERT_EQ(reply.status, 201) << describe(reply);
    }
}

TEST(ConditionalLists, EachListRouteAnswers304ToItsOwnTagAnd200AfterAChange)
{
    auto person = newPerson(sharedServer(), "etag");
    auto sharer = newPerson(sharedServer(), "etag-sharer");
    auto &api = person.api();
    const std::int64_t group = makeGroup(api, "Tagged");
    addTasks(api, 2, group);

    struct Case {
        std::string path;
        std::function<void()> change; // empty: the list cannot be changed from here
    };
    // The cases run in order on one account, and each change is made only after that path's tag
    // was fetched. The lambdas hold references to locals of the test, so they must not outlive it.
    // The invitation list changes when the second person shares a group.
    const std::vector<Case> cases = {
        {"/api/todos/", [&] { addTasks(api, 1); }},
        {"/api/todos/?category=" + std::to_string(group), [&] { addTasks(api, 1, group); }},
        {"/api/categories/", [&] { makeGroup(api, "Another"); }},
        {"/api/invitations/",
         [&] {
             const std::int64_t theirs = makeGroup(sharer.api(), "Shared");
             auto reply = sharer.api().post("/api/shares/", object{{"email", person.account.email},
                                                                     {"access", "read"},
                                                                     {"category", theirs}});
             ASSERT_EQ(reply.status, 201) << describe(reply);
         }},
        {"/api/calendar-events/?from=2025-01-05&to=2025-01-11", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        auto first = rawGet(person, c.path);
        ASSERT_TRUE(first);
        ASSERT_EQ(first->status, 200);
        const std::string tag = first->get_header_value("ETag");
        // Three characters are two quotes with at least one between them. Stopping here also keeps
        // front and back off an empty string.
        ASSERT_GE(tag.size(), 3U);
        EXPECT_EQ(tag.front(), '"') << "a strong tag, not a weak W/ one";
        EXPECT_EQ(tag.back(), '"');

        auto again = rawGet(person, c.path, {{"If-None-Match", tag}});
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 304);
        EXPECT_TRUE(again->body.empty());
        EXPECT_EQ(again->get_header_value("ETag"), tag);

        // Another tag in the list, or the same one marked weak, still matches.
        auto listed = rawGet(person, c.path, {{"If-None-Match", "\"other\", W/" + tag}});
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->status, 304);

        // A tag that does not match must give the full answer, with the same bytes as at first
        // because nothing has changed yet.
        auto stale = rawGet(person, c.path, {{"If-None-Match", "\"not-the-tag\""}});
        ASSERT_TRUE(stale);
        EXPECT_EQ(stale->status, 200);
        EXPECT_EQ(stale->body, first->body);

        if (c.change) {
            c.change();
            auto changed = rawGet(person, c.path, {{"If-None-Match", tag}});
            ASSERT_TRUE(changed);
            EXPECT_EQ(changed->status, 200);
            EXPECT_NE(changed->get_header_value("ETag"), tag);
            EXPECT_NE(changed->body, first->body);
        }
    }
}

TEST(ConditionalLists, ATagNeverStandsInForTheToken)
{
    auto person = newPerson(sharedServer(), "etag-token");
    auto mine = rawGet(person, "/api/todos/");
    ASSERT_TRUE(mine);
    // This request has a matching tag but no token. A 304 would confirm the content of the list to
    // a stranger, so the token has to be checked first.
    auto noToken = httplib::Client(sharedServer().host(), sharedServer().port())
                       .Get("/api/todos/", {{"If-None-Match", mine->get_header_value("ETag")}});
    ASSERT_TRUE(noToken);
    EXPECT_EQ(noToken->status, 401);
}

TEST(Compression, LargeJsonGoesOutAsFastGzipAndNeverAsBrotli)
{
    auto person = newPerson(sharedServer(), "gzip");
    addTasks(person.api(), 30);
    auto plain = rawGet(person, "/api/todos/");
    ASSERT_TRUE(plain);
    // If the list were smaller than the threshold it would go out uncoded, and the gzip cases
    // below would fail for the wrong reason.
    ASSERT_GE(plain->body.size(), minCompressedBytes);
    EXPECT_FALSE(plain->has_header("Content-Encoding"));

    struct Case {
        std::string acceptEncoding;
        bool gzip;
    };
    // Brotli is not offered, so gzip is used even where the client prefers "br". In "gzip;q=0, *"
    // the explicit refusal of gzip wins over the wildcard. Coding names ignore case.
    const Case cases[] = {
        {"gzip, deflate, br", true},
        {"br", false},
        {"br;q=1.0, gzip;q=0.5", true},
        {"gzip;q=0, *", false},
        {"*", true},
        {"identity", false},
        {"GZIP", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.acceptEncoding);
        auto coded = rawGet(person, "/api/todos/", {{"Accept-Encoding", c.acceptEncoding}});
        ASSERT_TRUE(coded);
        ASSERT_EQ(coded->status, 200);
        // Vary is expected on the uncoded answers too, since a cache must not hand a stored plain
        // body to clients regardless of what they accept, or the reverse.
        EXPECT_NE(coded->get_header_value("Vary").find("Accept-Encoding"), std::string::npos);
        if (c.gzip) {
            EXPECT_EQ(coded->get_header_value("Content-Encoding"), "gzip");
            // The thirty titles differ only in their number, so even fast compression should get
            // below half the size.
            EXPECT_LT(coded->body.size(), plain->body.size() / 2);
            EXPECT_EQ(gunzip(coded->body), plain->body);
            // Each coding is its own representation with its own strong tag.
            EXPECT_NE(coded->get_header_value("ETag"), plain->get_header_value("ETag"));
        } else {
            EXPECT_FALSE(coded->has_header("Content-Encoding"));
            EXPECT_EQ(coded->body, plain->body);
        }
    }
    // A small answer is not worth coding.
    auto small = rawGet(person, "/api/categories/", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(small);
    EXPECT_FALSE(small->has_header("Content-Encoding"));
}

TEST(Compression, HeaderReadersFollowTheirGrammar)
{
    // 0.001 is the smallest weight above zero and still means yes, while 0.000 means no. A weight
    // that cannot be read counts as a refusal.
    EXPECT_TRUE(acceptsGzip("deflate, gzip;q=0.001"));
    EXPECT_FALSE(acceptsGzip(""));
    EXPECT_FALSE(acceptsGzip("gzip;q=0.000"));
    EXPECT_FALSE(acceptsGzip("gzip;q=nonsense"));
    EXPECT_TRUE(acceptsGzip("x-gzip"));
    EXPECT_TRUE(acceptsGzip(" gzip ; q=1 "));

    // The flag keeps the tag of the gzip form apart from that of the plain form of the same text.
    // Equal input has to give an equal tag, or no conditional request would ever match.
    const std::string tag = strongTag("[1,2]", false);
    EXPECT_EQ(tag, strongTag("[1,2]", false));
    EXPECT_NE(tag, strongTag("[1,3]", false));
    EXPECT_NE(tag, strongTag("[1,2]", true));
    EXPECT_TRUE(tagListMatches("*", tag));
    EXPECT_TRUE(tagListMatches(" " + tag + " ", tag));
    EXPECT_FALSE(tagListMatches("", tag));
    EXPECT_FALSE(tagListMatches(tag.substr(1, tag.size() - 2), tag)) << "an unquoted value is not the tag";
}

} // namespace
} // namespace orvel::servertest
