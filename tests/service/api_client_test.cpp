// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "config/app_config.h"
#include "platform/memory_secure_store.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/network_error.h"
#include "support/api_failure.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/scripted_peer.h"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTimeZone>

using namespace orvel;
using namespace orvel::test;

namespace {

// Exercises ApiClient against a ScriptedPeer, a local HTTP peer that plays back canned answers and
// records what it received. A test usually signs in, queues answers, awaits one call and then
// checks both the result and the recorded requests. Answers queued with a path serve that path,
// which lets a test script the renewal separately from the call that triggers it. Much of the code
// follows one sequence: a 401, a POST of the refresh token, and one retry with the new access
// token. Token state lives in the client and in the store, and several tests check that the two
// agree.
const QByteArray kRefreshPath = QByteArrayLiteral("/api/auth/token/refresh/");
// The text for a 401 whose body offers no usable message.
const QString kExpired = QStringLiteral("Your session expired. Please log in again.");

// Copies the UTF-16 units in the byte order of the machine, so the result is little-endian on a
// little-endian host. Each unit takes two bytes, hence the doubled size.
QByteArray utf16le(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// GoogleTest builds a new fixture for each test, so tokens, queued answers and recorded requests
// do not carry over from one test to the next. Within a test they do, which is why tests that loop
// over cases have to reset them.
class ApiClientTest : public ::testing::Test {
protected:
    // Puts the tokens in the store and lets the client load them, the same way it would pick up an
    // earlier session. Without a refresh token the entry is left as it is, not removed, so the
    // absence relies on a store that never had one.
    void signIn(const QString& access, const std::optional<QString>& refresh)
    {
        store.setValue(kAccessTokenKey, access);
        if (refresh)
            store.setValue(kRefreshTokenKey, *refresh);
        awaitTask(client.loadTokens());
    }

    QNetworkAccessManager http;
    MemorySecureStore store;
    ScriptedPeer peer;
    // Declared last because it is built from the three members above and needs the peer's address.
    // Members are destroyed in reverse order, so the client also goes before the objects it was
    // given.
    ApiClient client{http, store, peer.baseUrl()};
};

TEST_F(ApiClientTest, GetSendsJsonTypeAndBearerToTheApiPath)
{
    signIn(QStringLiteral("acc-1"), QStringLiteral("ref-1"));
    peer.enqueue(CannedResponse::json(200, R"([{"id":1}])"));

    const boost::json::value answer = awaitTask(client.get(QStringLiteral("/todos/?category=12")));

    EXPECT_EQ(answer, boost::json::parse(R"([{"id":1}])"));
    ASSERT_EQ(peer.requests().size(), 1);
    const RecordedRequest& request = peer.requests().front();
    EXPECT_EQ(request.method, "GET");
    // The client adds /api in front of the path and leaves the query as it was.
    EXPECT_EQ(request.target, "/api/todos/?category=12");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer acc-1");
    EXPECT_TRUE(request.body.isEmpty());
}

TEST_F(ApiClientTest, BodiesGoOutWithTheirKeysInOrderAndEachMethodAsItself)
{
    // No refresh token is needed, since the handler below never answers with a 401.
    signIn(QStringLiteral("acc-1"), std::nullopt);
    peer.setHandler([](const RecordedRequest&) { return CannedResponse::json(200, "{}"); });
    boost::json::object body;
    // The keys are deliberately not in alphabetical order: a serializer that sorted them would
    // produce a different body.
    body["zeta"] = 1;
    body["alpha"] = nullptr;
    body["mid"] = "Grüße";

    awaitTask(client.post(QStringLiteral("/a/"), body));
    awaitTask(client.patch(QStringLiteral("/b/"), body));
    awaitTask(client.del(QStringLiteral("/c/")));
    awaitTask(client.post(QStringLiteral("/d/")));

    const QList<RecordedRequest>& sent = peer.requests();
    ASSERT_EQ(sent.size(), 4);
    const QByteArray expected = R"({"zeta":1,"alpha":null,"mid":"Grüße"})";
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body, expected);
    EXPECT_EQ(sent[1].method, "PATCH");
    EXPECT_EQ(sent[1].body, expected);
    EXPECT_EQ(sent[2].method, "DELETE");
    EXPECT_EQ(sent[2].target, "/api/c/");
    // A POST without a body still says it is JSON.
    EXPECT_EQ(sent[3].method, "POST");
    EXPECT_TRUE(sent[3].body.isEmpty());
    EXPECT_EQ(sent[3].header("Content-Type"), "application/json");
    for (const RecordedRequest& request : sent)
        EXPECT_EQ(request.header("Authorization"), "Bearer acc-1") << request.target.toStdString();
}

TEST_F(ApiClientTest, EveryCallToTheServiceNamesTheDevicesTimeZone)
{
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    // If the machine had no usable zone, the comparison below would prove nothing, so the test
    // ends here.
    ASSERT_FALSE(zone.isEmpty());
    ASSERT_TRUE(QTimeZone(zone).isValid());
    signIn(QStringLiteral("acc-1"), QStringLiteral("ref-1"));
    // The first GET takes this 401, the renewal takes the answer queued for its own path, and the
    // retry and the POST take the remaining two in order.
    peer.enqueue(CannedResponse::json(401, R"({"detail":"expired"})"));
    peer.enqueue(kRefreshPath, CannedResponse::json(200, R"({"access":"acc-2"})"));
    peer.enqueue(CannedResponse::json(200, R"([])"));
    peer.enqueue(CannedResponse::json(201, R"({"id":1})"));

    awaitTask(client.get(QStringLiteral("/todos/")));
    // The last argument turns authentication off. The zone header does not depend on it.
    awaitTask(client.post(QStringLiteral("/auth/token/"), boost::json::object{{"email", "kim"}}, false));

    // The first try, the renewal, the retry and a call without a token.
    ASSERT_EQ(peer.requests().size(), 4);
    for (const RecordedRequest& request : peer.requests())
        EXPECT_EQ(request.header("Time-Zone"), zone) << request.target.toStdString();
}

TEST_F(ApiClientTest, PostWithAuthOffCarriesNoBearerEvenWhenOneIsHeld)
{
    // A token has to be held, otherwise a missing header would say nothing about the switch.
    signIn(QStringLiteral("acc-1"), QStringLiteral("ref-1"));
    peer.enqueue(CannedResponse::json(200, "{}"));

    awaitTask(client.post(QStringLiteral("/auth/token/"), boost::json::object{}, false));

    EXPECT_FALSE(peer.requests().front().hasHeader("Authorization"));
}

TEST_F(ApiClientTest, EmptyAnswerWith204GivesNullAndRaisesNothing)
{
    peer.enqueue(CannedResponse::empty(204));

    // An empty body is not valid JSON, so a 204 has to be answered with null without going through
    // the parser.
    EXPECT_TRUE(awaitTask(client.del(QStringLiteral("/todos/3/"))).is_null());
}

TEST_F(ApiClientTest, RefusedCallsCarryTheMessageTheRulesPick)
{
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString message;
    };
    // The rows trace how a message is chosen. A detail that is not null wins wherever it stands,
    // and is written as JSON if it is not text (42 gives "42"). Otherwise the first entry that is
    // text or a list with something in it counts, and of a list the first element. With
    // {"a":[],"b":5,"c":"third"} the empty list and the number are skipped and "third" remains. If
    // nothing fits, the status decides: 401 gives the expiry text, another status a general one
    // with its number.
    const Case cases[] = {
        {"first entry is a list", 400,
         R"({"username":["A user with that username already exists."],"email":"Enter a valid email address."})",
         QStringLiteral("A user with that username already exists.")},
        {"null detail is skipped", 400, R"({"detail":null,"email":["Enter a valid email address."]})",
         QStringLiteral("Enter a valid email address.")},
        {"detail wins over earlier entries", 404, R"({"code":"gone","detail":"Not found."})",
         QStringLiteral("Not found.")},
        {"detail that is not text", 409, R"({"detail":42})", QStringLiteral("42")},
        {"empty lists and numbers are passed over", 400, R"({"a":[],"b":5,"c":"third"})",
         QStringLiteral("third")},
        {"first element that is not text", 400, R"({"a":[{"x":1}]})", QStringLiteral(R"({"x":1})")},
        {"empty body", 403, "", QStringLiteral("Something went wrong (HTTP 403).")},
        {"a list is not an object", 500, R"(["broken"])", QStringLiteral("Something went wrong (HTTP 500).")},
        {"object without usable entry", 401, R"({"n":1})", kExpired},
        {"non-ASCII text", 400, R"({"name":["Überprüfen"]})", QStringLiteral("Überprüfen")},
    };
    // Nobody signs in here, so the row with a 401 has no refresh token to renew with and is
    // reported directly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.enqueue(c.body.isEmpty() ? CannedResponse::empty(c.status) : CannedResponse::json(c.status, c.body));
        try {
            awaitTask(client.get(QStringLiteral("/x/")));
            // Reached only if the call returned normally, which would otherwise let the row pass
            // unnoticed.
            ADD_FAILURE() << "no failure";
        } catch (const ApiException& error) {
            EXPECT_EQ(error.message(), c.message);
            // what() must carry the same text as message(), encoded as UTF-8.
            EXPECT_STREQ(error.what(), c.message.toUtf8().constData());
        }
    }
}

TEST_F(ApiClientTest, AnswersThatAreNotJsonOrNeverArriveAreNetworkErrors)
{
    QTcpServer closed;
    // Port 0 lets the system choose a free port. Once the server is closed again, nothing listens
    // there and the connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString nobody = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    ApiClient unreachable(http, store, nobody);
    EXPECT_THROW(awaitTask(unreachable.get(QStringLiteral("/todos/"))), NetworkError);

    // The status is a success, but the body cannot be parsed as JSON.
    peer.enqueue(CannedResponse::raw(200, "text/html", "<html>hello</html>"));
    EXPECT_THROW(awaitTask(client.get(QStringLiteral("/todos/"))), NetworkError);

    // An error page from a proxy is no message for the user either.
    peer.enqueue(CannedResponse::raw(502, "text/html", "<html>Bad gateway</html>"));
    EXPECT_THROW(awaitTask(client.get(QStringLiteral("/todos/"))), NetworkError);

    // A handler, not a queued answer, so a request that is tried once more is dropped too.
    peer.setHandler([](const RecordedRequest&) { return CannedResponse::closeConnection(); });
    EXPECT_THROW(awaitTask(client.get(QStringLiteral("/todos/"))), NetworkError);
}

TEST_F(ApiClientTest, AServiceThatStopsAnsweringEndsTheCallWithATimeout)
{
    // The override is static and outlives this test. It has to be well below the 10 seconds given
    // to awaitTask, so that the client's own timeout is what ends the call.
    AppConfig::setRequestTimeout(std::chrono::milliseconds(300));
    peer.hold();
    try {
        awaitTask(client.get(QStringLiteral("/todos/")), std::chrono::seconds(10));
        ADD_FAILURE() << "a call without an answer ended without an error";
    } catch (const NetworkError& error) {
        EXPECT_STREQ(error.what(), "The server took too long to answer.");
    }
    // Zero removes the override and brings back the default of 30 seconds.
    AppConfig::setRequestTimeout(std::chrono::milliseconds(0));
    peer.release();

    // The default applies again once the override is gone.
    EXPECT_EQ(AppConfig::requestTimeout(), std::chrono::milliseconds(30'000));
}

TEST_F(ApiClientTest, BodyTextIsDecodedByTheDeclaredCharset)
{
    struct Case {
        QByteArray contentType;
        QByteArray body;
        QString text;
    };
    // The bytes c3 bc are "ü" in UTF-8 but "Ã" and "¼" in Latin-1, so each row shows which decoder
    // was used. The literals are split before the "e" because a hex escape takes in every hex
    // digit that follows: \x9fe would be read as one escape.
    const Case cases[] = {
        {"application/json", "\"Gr\xc3\xbc\xc3\x9f" "e\"", QStringLiteral("Grüße")},
        {"application/json; charset=iso-8859-1", "\"Gr\xfc\xdf" "e\"", QStringLiteral("Grüße")},
        {"application/json;charset=\"UTF-8\"", "\"Gr\xc3\xbc\"", QStringLiteral("Grü")},
        {"application/problem+json", "\"Gr\xc3\xbc\"", QStringLiteral("Grü")},
        // Anything that does not say it is JSON or name a charset is read as Latin-1.
        {"text/plain", "\"Gr\xc3\xbc\"", QStringLiteral("GrÃ¼")},
        {"", "\"Gr\xc3\xbc\"", QStringLiteral("GrÃ¼")},
        {"text/plain; charset=utf-8", "\"Gr\xc3\xbc\"", QStringLiteral("Grü")},
        {"application/json; charset=utf-16le", utf16le(QStringLiteral("\"Grü\"")), QStringLiteral("Grü")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contentType.toStdString());
        // The body and the header are set by hand so that the row with an empty type really goes
        // out without a Content-Type.
        CannedResponse response = CannedResponse::empty(200);
        response.body = c.body;
        if (!c.contentType.isEmpty())
            response.headers.append({"Content-Type", c.contentType});
        peer.enqueue(response);

        const boost::json::value answer = awaitTask(client.get(QStringLiteral("/text/")));

        ASSERT_TRUE(answer.is_string());
        // Boost.JSON holds the text as bytes, here UTF-8, and the conversion to QString allows a
        // comparison with the expected characters.
        EXPECT_EQ(QString::fromUtf8(answer.get_string().data(), qsizetype(answer.get_string().size())), c.text);
    }
}

// Follows the complete renewal: the call gets a 401, the refresh token is posted, the call is
// repeated with the new token, and the caller sees only the second answer.
TEST_F(ApiClientTest, ExpiredAccessIsRenewedOnceAndTheCallRetriedWithTheNewToken)
{
    signIn(QStringLiteral("old-access"), QStringLiteral("old-refresh"));
    peer.enqueue("/api/todos/", CannedResponse::json(401, R"({"detail":"Token expired"})"));
    peer.enqueue(kRefreshPath, CannedResponse::json(200, R"({"access":"new-access","refresh":"new-refresh"})"));
    peer.enqueue("/api/todos/", CannedResponse::json(200, "[]"));

    EXPECT_EQ(awaitTask(client.get(QStringLiteral("/todos/"))), boost::json::array());

    const QList<RecordedRequest> renewals = peer.requestsTo(kRefreshPath);
    ASSERT_EQ(renewals.size(), 1);
    EXPECT_EQ(renewals[0].method, "POST");
    EXPECT_EQ(renewals[0].body, R"({"refresh":"old-refresh"})");
    EXPECT_EQ(renewals[0].header("Content-Type"), "application/json");
    // The renewal identifies itself through the refresh token in its body, so the expired access
    // token is not sent along.
    EXPECT_FALSE(renewals[0].hasHeader("Authorization"));
    const QList<RecordedRequest> calls = peer.requestsTo("/api/todos/");
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].header("Authorization"), "Bearer new-access");
    // The new pair must reach the store as well, or the next start would load tokens that have
    // been replaced.
    EXPECT_EQ(store.value(kAccessTokenKey), QStringLiteral("new-access"));
    EXPECT_EQ(store.value(kRefreshTokenKey), QStringLiteral("new-refresh"));
}

TEST_F(ApiClientTest, RenewalWithoutRefreshKeepsTheOldRefreshToken)
{
    signIn(QStringLiteral("old-access"), QStringLiteral("kept-refresh"));
    peer.enqueue("/api/auth/me/", CannedResponse::json(401, "{}"));
    // The answer has no refresh key. The client must treat that as "unchanged" and not as a token
    // that was taken away.
    peer.enqueue(kRefreshPath, CannedResponse::json(200, R"({"access":"new-access"})"));
    peer.enqueue("/api/auth/me/", CannedResponse::json(200, R"({"id":1})"));

    awaitTask(client.get(QStringLiteral("/auth/me/")));

    EXPECT_EQ(client.accessToken(), QStringLiteral("new-access"));
    EXPECT_EQ(client.refreshToken(), QStringLiteral("kept-refresh"));
    EXPECT_EQ(store.value(kAccessTokenKey), QStringLiteral("new-access"));
    EXPECT_EQ(store.value(kRefreshTokenKey), QStringLiteral("kept-refresh"));
}

TEST_F(ApiClientTest, FailedRenewalDeletesBothTokensAndReportsTheFirstAnswer)
{
    // A renewal counts only with status 200 and a JSON body whose access is text. The rows break
    // one of these at a time, so even a 201 with a token is a failure.
    const CannedResponse failures[] = {
        CannedResponse::json(401, R"({"detail":"Token is invalid"})"),
        CannedResponse::json(500, "{}"),
        CannedResponse::json(201, R"({"access":"not-exactly-200"})"),
        CannedResponse::json(200, R"({"refresh":"no-access"})"),
        CannedResponse::json(200, R"({"access":7})"),
        CannedResponse::raw(200, "text/html", "<html/>"),
        CannedResponse::closeConnection(),
    };
    for (const CannedResponse& failure : failures) {
        SCOPED_TRACE(failure.status);
        // Requests pile up across the rows and each failure deletes the tokens, so every round
        // clears the record and signs in again.
        peer.clearRequests();
        signIn(QStringLiteral("old-access"), QStringLiteral("old-refresh"));
        peer.enqueue("/api/todos/", CannedResponse::json(401, R"({"detail":"Token expired"})"));
        peer.enqueue(kRefreshPath, failure);
        if (failure.dropConnection) // the client may try a dropped request once more
            peer.enqueue(kRefreshPath, failure);

        // The caller gets the message of the original 401, not the one from the failed renewal.
        EXPECT_EQ(apiExceptionMessage(client.get(QStringLiteral("/todos/"))), QStringLiteral("Token expired"));

        // One request means that the call was not repeated, as there was no new token to repeat it
        // with.
        EXPECT_EQ(peer.requestsTo("/api/todos/").size(), 1);
        EXPECT_FALSE(client.accessToken());
        EXPECT_FALSE(client.refreshToken());
        // Gone from the store as well as from memory; a token left there would come back with the
        // next loadTokens.
        EXPECT_FALSE(store.contains(kAccessTokenKey));
        EXPECT_FALSE(store.contains(kRefreshTokenKey));
    }
}

TEST_F(ApiClientTest, UnauthorizedWithoutRefreshTokenIsReportedAtOnce)
{
    signIn(QStringLiteral("old-access"), std::nullopt);
    // The body is empty, so the message falls back to the expiry text.
    peer.enqueue("/api/todos/", CannedResponse::empty(401));

    EXPECT_EQ(apiExceptionMessage(client.get(QStringLiteral("/todos/"))), kExpired);

    EXPECT_TRUE(peer.requestsTo(kRefreshPath).isEmpty());
    EXPECT_EQ(peer.requests().size(), 1);
}

// With authentication off a 401 means wrong credentials, not an old token. A refresh token is held
// here, so a renewal would be possible and must still not happen.
TEST_F(ApiClientTest, UnauthorizedLoginIsNeverRenewed)
{
    const std::pair<CannedResponse, QString> cases[] = {
        {CannedResponse::json(401, R"({"detail":"No active account found with the given credentials"})"),
         QStringLiteral("No active account found with the given credentials")},
        {CannedResponse::empty(401), kExpired},
    };
    for (const auto& [answer, message] : cases) {
        peer.clearRequests();
        signIn(QStringLiteral("old-access"), QStringLiteral("old-refresh"));
        peer.enqueue(answer);
        boost::json::object body;
        body["email"] = "kim";
        body["password"] = "wrong";

        EXPECT_EQ(apiExceptionMessage(client.post(QStringLiteral("/auth/token/"), body, false)), message);

        // One request in total rules out both a renewal and a retry.
        EXPECT_EQ(peer.requests().size(), 1);
        EXPECT_EQ(client.refreshToken(), QStringLiteral("old-refresh"));
    }
}

// The renewal succeeds but the new token is refused too. The client must stop after that one
// retry, or a service that keeps answering 401 would hold it in an endless loop.
TEST_F(ApiClientTest, SecondUnauthorizedAfterRenewalIsReportedWithoutAnotherRenewal)
{
    signIn(QStringLiteral("old-access"), QStringLiteral("old-refresh"));
    peer.enqueue("/api/todos/", CannedResponse::empty(401));
    peer.enqueue(kRefreshPath, CannedResponse::json(200, R"({"access":"new-access"})"));
    peer.enqueue("/api/todos/", CannedResponse::empty(401));

    EXPECT_EQ(apiExceptionMessage(client.get(QStringLiteral("/todos/"))), kExpired);

    EXPECT_EQ(peer.requestsTo(kRefreshPath).size(), 1);
    EXPECT_EQ(peer.requestsTo("/api/todos/").size(), 2);
    // The renewal itself worked, so its token is kept, unlike after a failed renewal, where both
    // are deleted.
    EXPECT_EQ(client.accessToken(), QStringLiteral("new-access"));
}

TEST_F(ApiClientTest, ConcurrentCallsEachRenewOnceAndRetryOnce)
{
    signIn(QStringLiteral("stale"), QStringLiteral("ref"));
    int renewals = 0;
    // Numbers the tokens fresh-1 and fresh-2 and accepts either of them. The test therefore does
    // not depend on which call renews first; any other token gets a 401.
    peer.setHandler([&renewals](const RecordedRequest& request) {
        if (request.path() == kRefreshPath) {
            ++renewals;
            return CannedResponse::json(200, R"({"access":"fresh-)" + QByteArray::number(renewals) + "\"}");
        }
        if (request.header("Authorization").startsWith("Bearer fresh-"))
            return CannedResponse::json(200, "[]");
        return CannedResponse::empty(401);
    });

    // A QCoro task starts running when it is created, so both calls go out with the stale token
    // before either is awaited. Awaiting the first before creating the second would let the second
    // start with a fresh token, and only one renewal would be seen.
    QCoro::Task<boost::json::value> todos = client.get(QStringLiteral("/todos/"));
    QCoro::Task<boost::json::value> groups = client.get(QStringLiteral("/categories/"));
    awaitTask(std::move(todos));
    awaitTask(std::move(groups));

    // Renewals are not shared: each call makes its own, and each is repeated once.
    EXPECT_EQ(renewals, 2);
    EXPECT_EQ(peer.requestsTo("/api/todos/").size(), 2);
    EXPECT_EQ(peer.requestsTo("/api/categories/").size(), 2);
    // Which token was stored last is open, but memory and store must hold the same one.
    EXPECT_EQ(store.value(kAccessTokenKey), client.accessToken());
}

TEST_F(ApiClientTest, LoadTokensReadsTheStoreAndMissingEntriesAreAbsent)
{
    store.setValue(kAccessTokenKey, QStringLiteral("only-access"));

    awaitTask(client.loadTokens());

    EXPECT_EQ(client.accessToken(), QStringLiteral("only-access"));
    // An entry that is missing becomes an empty optional, not an empty string.
    EXPECT_FALSE(client.refreshToken());

    // Saving and clearing both have to reach the store, not just the copies in memory.
    awaitTask(client.saveTokens(QStringLiteral("a2"), QStringLiteral("r2")));
    EXPECT_EQ(store.value(kRefreshTokenKey), QStringLiteral("r2"));
    awaitTask(client.clearTokens());
    EXPECT_FALSE(store.contains(kAccessTokenKey));
    EXPECT_FALSE(store.contains(kRefreshTokenKey));
    EXPECT_FALSE(client.accessToken());
}

TEST_F(ApiClientTest, UploadSendsOneFilePartAndIsRenewedLikeAnyCall)
{
    signIn(QStringLiteral("old-access"), QStringLiteral("ref"));
    // The length is given because the data starts with a zero byte, which would end a plain C
    // string at once. Line breaks, dashes and a non-ASCII byte check that the content passes
    // through unaltered.
    const QByteArray bytes("\x00\x01\r\n--not-a-boundary\xff", 21);
    peer.enqueue("/api/todos/4/attachments/", CannedResponse::empty(401));
    peer.enqueue(kRefreshPath, CannedResponse::json(200, R"({"access":"new-access"})"));
    peer.enqueue("/api/todos/4/attachments/", CannedResponse::json(201, R"({"id":9})"));

    const boost::json::value answer =
        awaitTask(client.upload(QStringLiteral("/todos/4/attachments/"), bytes, QStringLiteral("notes \"v2\".pdf")));

    EXPECT_EQ(answer, boost::json::parse(R"({"id":9})"));
    const QList<RecordedRequest> uploads = peer.requestsTo("/api/todos/4/attachments/");
    // The refused upload and its retry. The second one must carry the complete body again,
    // although the first has already been sent.
    ASSERT_EQ(uploads.size(), 2);
    for (const RecordedRequest& upload : uploads) {
        EXPECT_EQ(upload.method, "POST");
        const QByteArray type = upload.header("Content-Type");
        ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=")) << type.toStdString();
        // The boundary is read from each request's own header, because the client chooses it and
        // the retry may use another.
        QByteArray boundary = type.mid(type.indexOf('=') + 1);
        // The header may put the boundary in quotes. They are not part of it and must not appear
        // in the body.
        if (boundary.startsWith('"'))
            boundary = boundary.mid(1, boundary.size() - 2);
        // Quotes in the file name are written as %22, since a bare quote would end the filename
        // parameter early. The final boundary is marked by two extra dashes.
        const QByteArray expected = "--" + boundary + "\r\n"
            "Content-Disposition: form-data; name=\"file\"; filename=\"notes %22v2%22.pdf\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
        EXPECT_EQ(upload.body, expected);
    }
    EXPECT_EQ(uploads[0].header("Authorization"), "Bearer old-access");
    EXPECT_EQ(uploads[1].header("Authorization"), "Bearer new-access");
}

TEST_F(ApiClientTest, FetchBytesReturnsTheBodyAndFailsWithItsOwnMessage)
{
    signIn(QStringLiteral("acc"), QStringLiteral("ref"));
    // The zero byte in the middle shows that the result is not cut like a C string.
    const QByteArray bytes("%PDF\x00\x01\x02", 7);
    peer.enqueue("/media/a/1", CannedResponse::raw(200, "application/pdf", bytes));
    peer.enqueue("/media/a/2", CannedResponse::json(404, R"({"detail":"Not found."})"));

    // fetchBytes takes a complete address, and no /api is put in front of its path.
    const QUrl file(peer.baseUrl() + QStringLiteral("/media/a/1"));
    EXPECT_EQ(awaitTask(client.fetchBytes(file)), bytes);
    // The service's own "Not found." is not passed on; a failed download has one fixed message.
    EXPECT_EQ(apiExceptionMessage(client.fetchBytes(QUrl(peer.baseUrl() + QStringLiteral("/media/a/2")))),
              QStringLiteral("Could not fetch that file."));

    const RecordedRequest& request = peer.requests().front();
    EXPECT_EQ(request.header("Authorization"), "Bearer acc");
    EXPECT_FALSE(request.hasHeader("Content-Type"));
}

TEST_F(ApiClientTest, FetchBytesRenewsOnceOnItsOwnOrigin)
{
    signIn(QStringLiteral("acc"), QStringLiteral("ref"));
    peer.enqueue("/media/a/3", CannedResponse::empty(401));
    peer.enqueue(kRefreshPath, CannedResponse::json(200, R"({"access":"acc-2"})"));
    // The 401 after the renewal ends the call with the download message. There is no second
    // renewal.
    peer.enqueue("/media/a/3", CannedResponse::empty(401));

    EXPECT_EQ(apiExceptionMessage(client.fetchBytes(QUrl(peer.baseUrl() + QStringLiteral("/media/a/3")))),
              QStringLiteral("Could not fetch that file."));

    const QList<RecordedRequest> fetches = peer.requestsTo("/media/a/3");
    ASSERT_EQ(fetches.size(), 2);
    EXPECT_EQ(fetches[1].header("Authorization"), "Bearer acc-2");
    EXPECT_EQ(peer.requestsTo(kRefreshPath).size(), 1);
}

// The access token belongs to the service's own origin. The test covers a direct download from
// another peer, a 401 from there, and a redirect that leaves the service halfway through.
TEST_F(ApiClientTest, BearerNeverGoesToAnotherOrigin)
{
    signIn(QStringLiteral("secret-access"), QStringLiteral("ref"));
    ScriptedPeer elsewhere;
    elsewhere.enqueue("/files/1", CannedResponse::raw(200, "image/png", "png-bytes"));
    elsewhere.enqueue("/files/2", CannedResponse::empty(401));
    // A redirect from the service to the other peer. The first request may carry the token, the
    // one that follows the Location header may not.
    CannedResponse moved = CannedResponse::empty(302);
    moved.headers.append({"Location", (elsewhere.baseUrl() + QStringLiteral("/files/3")).toUtf8()});
    peer.enqueue("/media/moved", moved);
    elsewhere.enqueue("/files/3", CannedResponse::raw(200, "image/png", "moved-bytes"));

    EXPECT_EQ(awaitTask(client.fetchBytes(QUrl(elsewhere.baseUrl() + QStringLiteral("/files/1")))), "png-bytes");
    // A 401 from a host that never saw the token must not renew (or lose) it.
    EXPECT_EQ(apiExceptionMessage(client.fetchBytes(QUrl(elsewhere.baseUrl() + QStringLiteral("/files/2")))),
              QStringLiteral("Could not fetch that file."));
    EXPECT_EQ(awaitTask(client.fetchBytes(QUrl(peer.baseUrl() + QStringLiteral("/media/moved")))), "moved-bytes");

    // Direct download, refused download and redirect target: all three must have arrived for the
    // loop below to cover them.
    ASSERT_EQ(elsewhere.requests().size(), 3);
    for (const RecordedRequest& request : elsewhere.requests())
        EXPECT_FALSE(request.hasHeader("Authorization")) << request.target.toStdString();
    EXPECT_EQ(peer.requestsTo("/media/moved").front().header("Authorization"), "Bearer secret-access");
    // The 401 from the other peer must not have led to a renewal here.
    EXPECT_TRUE(peer.requestsTo(kRefreshPath).isEmpty());
    EXPECT_EQ(client.refreshToken(), QStringLiteral("ref"));
}

TEST_F(ApiClientTest, PlainHttpToAnotherMachineIsRefusedBeforeAnythingIsSent)
{
    // Unlike the local peers in the other tests, this address is plain http to a named host. The
    // refusal comes as an ApiException whose message points to https.
    ApiClient remote(http, store, QStringLiteral("http://tasks.example.com"));
    boost::json::object body;
    body["password"] = "hunter2";

    const QString message = apiExceptionMessage(remote.post(QStringLiteral("/auth/token/"), body, false));

    EXPECT_TRUE(message.contains(QStringLiteral("https://"))) << message.toStdString();
}

} // namespace

namespace {

// Builds an answer with an ETag. An empty body gives an answer without content, as a 304 needs,
// and an empty tag leaves the header out, which stands for a service that does not know tags.
CannedResponse tagged(int status, QByteArray body, QByteArray tag)
{
    CannedResponse response = body.isEmpty() ? CannedResponse::empty(status) : CannedResponse::json(status, body);
    if (!tag.isEmpty())
        response.headers.append({QByteArrayLiteral("ETag"), tag});
    return response;
}

} // namespace

// Plays three reads: one without a tag, one whose tag is still current, and one whose tag is
// outdated. The caller can tell "unchanged" from "new" by whether the revision has a body.
TEST_F(ApiClientTest, ARevisionReadSendsTheTagItHoldsAndA304KeepsItWithoutABody)
{
    signIn(QStringLiteral("acc-1"), QStringLiteral("ref-1"));
    peer.enqueue(tagged(200, R"([{"id":1}])", "\"v1\""));
    peer.enqueue(tagged(304, {}, "\"v1\""));
    peer.enqueue(tagged(200, R"([{"id":2}])", "\"v2\""));

    const ApiClient::Revision first = awaitTask(client.getRevision(QStringLiteral("/todos/"), {}));
    ASSERT_TRUE(first.body);
    EXPECT_EQ(*first.body, boost::json::parse(R"([{"id":1}])"));
    EXPECT_EQ(first.tag, "\"v1\"");

    const ApiClient::Revision same = awaitTask(client.getRevision(QStringLiteral("/todos/"), first.tag));
    // No body means that the caller keeps what it has. This is different from a body that is an
    // empty list.
    EXPECT_FALSE(same.body);
    EXPECT_EQ(same.tag, "\"v1\"");

    // Sends v1 again and gets a full answer with v2, which replaces both the data and the tag.
    const ApiClient::Revision next = awaitTask(client.getRevision(QStringLiteral("/todos/"), first.tag));
    ASSERT_TRUE(next.body);
    EXPECT_EQ(*next.body, boost::json::parse(R"([{"id":2}])"));
    EXPECT_EQ(next.tag, "\"v2\"");

    ASSERT_EQ(peer.requests().size(), 3);
    // Without a tag there is nothing to compare, so the header is left out and not sent empty.
    EXPECT_FALSE(peer.requests().at(0).hasHeader("If-None-Match"));
    EXPECT_EQ(peer.requests().at(1).header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(peer.requests().at(2).header("Authorization"), "Bearer acc-1");
}

TEST_F(ApiClientTest, ARevisionReadWorksAgainstAServiceWithoutTags)
{
    signIn(QStringLiteral("acc-1"), QStringLiteral("ref-1"));
    peer.enqueue(tagged(200, R"([])", {}));
    const ApiClient::Revision answer = awaitTask(client.getRevision(QStringLiteral("/categories/"), {}));
    // The list is empty but it is there, so this counts as an answer with content.
    ASSERT_TRUE(answer.body);
    EXPECT_TRUE(answer.tag.isEmpty());

    // A 304 that no tag asked for answers nothing: it is refused, never taken as "unchanged".
    peer.enqueue(tagged(304, {}, {}));
    EXPECT_THROW(awaitTask(client.getRevision(QStringLiteral("/categories/"), {})), ApiException);
}

// A conditional read goes through the same renewal as the other calls. The retry has to repeat the
// tag, or the service would send the whole list instead of a 304.
TEST_F(ApiClientTest, ARevisionReadIsRenewedOnceLikeAnyCall)
{
    signIn(QStringLiteral("old"), QStringLiteral("ref-1"));
    peer.enqueue(CannedResponse::json(401, R"({"detail":"expired"})"));
    peer.enqueue(kRefreshPath, CannedResponse::json(200, R"({"access":"new"})"));
    peer.enqueue(tagged(304, {}, "\"v1\""));

    const ApiClient::Revision answer = awaitTask(client.getRevision(QStringLiteral("/todos/"), "\"v1\""));
    // The 304 came from the retry, and it still reaches the caller as "unchanged".
    EXPECT_FALSE(answer.body);
    const QList<RecordedRequest> reads = peer.requestsTo("/api/todos/");
    ASSERT_EQ(reads.size(), 2);
    EXPECT_EQ(reads.at(1).header("Authorization"), "Bearer new");
    EXPECT_EQ(reads.at(1).header("If-None-Match"), "\"v1\"");
}
