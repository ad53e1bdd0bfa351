// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// Arbitrary request bodies for every route of the service, served in process through the
// whole request path (parsing, screening, routing, token check, handler) without a socket.
// The first byte picks the route and method, the second the id in the path and who asks;
// the rest is the body, or the query string of routes without one. Two accounts with a few
// tasks, groups, shares and links are set up first. Whatever arrives, the answer is never a
// server error, and a JSON answer is JSON.
#include "server_app.h"

#include <boost/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

using namespace orvel::server;

namespace {

// Each input is turned into one raw HTTP request: the entry point at the end picks a row of
// kRoutes, request() builds the text, the Service hands it to its ServerApp, and parseAnswer()
// splits the reply into status, content type and body. A failed require() aborts the process,
// which is how libFuzzer notices a finding and keeps the input. The Service lives in g_service
// across inputs, so rows created by one input are there for the next until the service is rebuilt.
// A route's Send value decides what the bytes after the first two become.
enum class Send { Nothing, Json, Upload };

struct Route {
    const char* method;
    const char* path; // "{id}" stands for the id the second byte picks
    Send send;
};

// The first input byte modulo the number of rows picks the route: with 30 rows, byte 31 gives row
// 1, the registration. Adding, removing or moving a row therefore changes what inputs already
// saved in a corpus mean.
constexpr std::array kRoutes{
    Route{"POST", "/api/auth/token/", Send::Json},
    Route{"POST", "/api/auth/register/", Send::Json},
    Route{"POST", "/api/auth/token/refresh/", Send::Json},
    Route{"GET", "/api/auth/me/", Send::Nothing},
    Route{"PATCH", "/api/auth/me/", Send::Json},
    Route{"GET", "/api/calendar-events/", Send::Nothing},
    Route{"GET", "/api/categories/", Send::Nothing},
    Route{"POST", "/api/categories/", Send::Json},
    Route{"GET", "/api/public-links/", Send::Nothing},
    Route{"POST", "/api/public-links/", Send::Json},
    Route{"PATCH", "/api/public-links/{id}/", Send::Json},
    Route{"POST", "/api/public-links/{id}/rotate/", Send::Json},
    Route{"DELETE", "/api/public-links/{id}/", Send::Nothing},
    Route{"GET", "/p/{id}", Send::Nothing},
    Route{"GET", "/invite/{id}", Send::Nothing},
    Route{"GET", "/api/shares/", Send::Nothing},
    Route{"POST", "/api/shares/", Send::Json},
    Route{"PATCH", "/api/shares/{id}/", Send::Json},
    Route{"DELETE", "/api/shares/{id}/", Send::Nothing},
    Route{"GET", "/api/invitations/", Send::Nothing},
    Route{"POST", "/api/invitations/{id}/accept/", Send::Json},
    Route{"POST", "/api/invitations/{id}/decline/", Send::Json},
    Route{"GET", "/api/todos/", Send::Nothing},
    Route{"POST", "/api/todos/", Send::Json},
    Route{"GET", "/api/todos/{id}/", Send::Nothing},
    Route{"PATCH", "/api/todos/{id}/", Send::Json},
    Route{"DELETE", "/api/todos/{id}/", Send::Nothing},
    Route{"POST", "/api/todos/{id}/attachments/", Send::Upload},
    Route{"DELETE", "/api/attachments/{id}/", Send::Nothing},
    Route{"GET", "/api/attachments/{id}/download/", Send::Nothing},
};

// Indexed with the low three bits of the second byte, so there must be eight entries. The low ids
// can match the rows setUp() asks for, while the last one is larger than any 64-bit integer and
// has to be refused as a number rather than wrapped around.
constexpr std::array<const char*, 8> kIds{"1", "2", "3", "4", "5", "8", "0", "99999999999999999999"};

void require(bool holds, const std::string& what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz_routes: %s\n", what.c_str());
        std::abort();
    }
}

// Keeps the bytes of a query string from ending the request line early: a space becomes "%20" and
// a line break "%0D%0A". The result holds printable ASCII only, whatever the input was.
std::string percentEncoded(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Where char is signed, byte 0xE9 would be negative and the shift below would index before
        // the table. As unsigned it splits into 14 and 9 and gives "%E9".
        const auto u = static_cast<unsigned char>(c);
        // '=' and '&' stay so that the fuzzer can shape parameters.
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || c == '=' || c == '&'
            || c == '-' || c == '_' || c == '.') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0xF];
        }
    }
    return out;
}

// Nothing is escaped here, so the caller must pass a target without spaces or line breaks. An
// empty token or content type leaves its header out altogether.
std::string request(const std::string& method, const std::string& target, const std::string& token,
                    const std::string& contentType, std::string_view body)
{
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:8000\r\n";
    if (!token.empty())
        text += "Authorization: Bearer " + token + "\r\n";
    if (!contentType.empty())
        text += "Content-Type: " + contentType + "\r\n";
    // The length is that of the body as it is, zero bytes included. POST and PATCH state it even
    // for an empty body, as "Content-Length: 0".
    if (!body.empty() || method == "POST" || method == "PATCH")
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    text.append(body);
    return text;
}

struct Answer {
    int status = 0;
    std::string contentType;
    std::string body;
};

// Accepts only the exact spelling "Content-Type: " for the header; with any other, contentType
// stays empty and the caller's JSON check is skipped.
Answer parseAnswer(const std::string& raw)
{
    Answer answer;
    // Twelve characters are the nine of "HTTP/1.1 " and three digits of status. Without the size
    // check the status could be cut short. If the three are not digits, atoi gives 0, which the
    // caller's range check refuses.
    require(raw.rfind("HTTP/1.1 ", 0) == 0 && raw.size() >= 12, "no status line in the answer");
    answer.status = std::atoi(raw.substr(9, 3).c_str());
    const std::size_t headEnd = raw.find("\r\n\r\n");
    require(headEnd != std::string::npos, "an answer without the end of its head");
    // Searching the head alone keeps a body that contains header-like text from being taken for a
    // header.
    const std::string head = raw.substr(0, headEnd);
    const std::size_t type = head.find("\r\nContent-Type: ");
    if (type != std::string::npos) {
        // 16 is the length of the searched text, with its leading line break.
        const std::size_t start = type + 16;
        // When this is the last header no line break follows inside head. find() then returns
        // npos, the count becomes huge, and substr() stops at the end of head.
        answer.contentType = head.substr(start, head.find("\r\n", start) - start);
    }
    answer.body = raw.substr(headEnd + 4);
    return answer;
}

class Service {
public:
    // The order matters: the folders must exist before ServerApp gets their paths, and the app
    // must exist before signUp() and setUp(), which send requests through it.
    Service()
    {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        // The process id keeps parallel fuzzing jobs out of each other's folders. Emptying the
        // folder first clears what an earlier process with the same id may have left.
        m_folder = base / ("orvel-fuzz-routes-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / "files");
        ServeOptions options;
        options.dbPath = (m_folder / "service.sqlite3").string();
        options.settings.dataDir = m_folder / "files";
        options.settings.publicUrl = "http://127.0.0.1:8000";
        // Inputs may be up to 256 KiB, so uploads on both sides of this 64 KiB limit can occur.
        options.settings.maxUploadBytes = 64 * 1024;
        m_app = std::make_unique<ServerApp>(options);
        m_owner = signUp("owner");
        m_other = signUp("other");
        setUp();
    }

    ~Service() { std::filesystem::remove_all(m_folder); }

    Answer serve(const std::string& text) { return parseAnswer(m_app->serveBytes(text)); }

    Answer call(const std::string& method, const std::string& target, const std::string& token,
                std::string_view json)
    {
        return serve(request(method, target, token, json.empty() ? "" : "application/json", json));
    }

    [[nodiscard]] const std::string& owner() const { return m_owner; }
    [[nodiscard]] const std::string& other() const { return m_other; }

private:
    std::string signUp(const std::string& name)
    {
        // The name goes into the JSON unescaped, so it must not contain quotes or backslashes.
        const std::string body = R"({"email":")" + name + R"(@example.org","username":")" + name
            + R"(","name":")" + name + R"(","password":"correct horse battery"})";
        const Answer answer = call("POST", "/api/auth/register/", "", body);
        require(answer.status == 201 || answer.status == 200, "signing up failed: " + answer.body);
        return std::string(boost::json::parse(answer.body).at("access").as_string());
    }

    // A little of everything for the ids in the paths to find.
    void setUp()
    {
        // These requests refer to each other by id (parent 1, category 2, task 3), so they count
        // on a new database that numbers from 1 and on this order. The third task belongs to the
        // other account. The answers are not checked.
        call("POST", "/api/categories/", m_owner, R"({"name":"Work","color":"#123456"})");
        call("POST", "/api/categories/", m_owner, R"({"name":"Garden","parent":1})");
        // In Central European time the clocks jump from 02:00 to 03:00 on this date, so 02:30 does
        // not exist there.
        call("POST", "/api/todos/", m_owner,
             R"({"title":"Plan","category":1,"due_date":"2026-03-29","due_time":"02:30","priority":3,)"
             R"("estimated_minutes":90,"reminder_times":["2026-03-29T01:30:00Z"]})");
        call("POST", "/api/todos/", m_owner, R"({"title":"Water","category":2})");
        call("POST", "/api/todos/", m_other, R"({"title":"Theirs"})");
        call("POST", "/api/shares/", m_owner, R"({"category":1,"email":"other@example.org","access":"write"})");
        call("POST", "/api/shares/", m_other, R"({"todo":3,"email":"owner@example.org"})");
        call("POST", "/api/public-links/", m_owner, R"({"category":1})");
        call("POST", "/api/public-links/", m_owner, R"({"todo":2})");
        const std::string upload = "--fuzz\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n"
                                   "Content-Type: text/plain\r\n\r\nhello\r\n--fuzz--\r\n";
        serve(request("POST", "/api/todos/1/attachments/", m_owner, "multipart/form-data; boundary=fuzz", upload));
    }

    std::filesystem::path m_folder;
    std::unique_ptr<ServerApp> m_app;
    std::string m_owner;
    std::string m_other;
};

std::unique_ptr<Service> g_service;
// The first input builds the service without being counted, because the condition stops at the
// missing g_service. After that every 5000th counted input replaces it.
std::size_t g_served = 0;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > 256 * 1024)
        return 0;
    // What the inputs create piles up; a fresh service now and then keeps the runs comparable.
    if (!g_service || ++g_served % 5000 == 0) {
        // The old service has to go first: both use the same folder, and the old one's destructor
        // would otherwise delete the folder the new one has just filled.
        g_service.reset();
        g_service = std::make_unique<Service>();
    }
    Service& service = *g_service;

    const Route& route = kRoutes[data[0] % kRoutes.size()];
    // Bits 0-2 pick the id, 0x08 the other account, 0x10 no token at all (it wins over 0x08), and
    // 0x20 a wrong content type on JSON routes. For example 0x2A asks for id "3" as the other
    // account with text/plain.
    const std::uint8_t how = data[1];
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);

    std::string path = route.path;
    if (const std::size_t id = path.find("{id}"); id != std::string::npos)
        path.replace(id, 4, kIds[how & 7]);
    const std::string token = (how & 0x10) ? std::string() : (how & 0x08) ? service.other() : service.owner();

    std::string text;
    switch (route.send) {
    case Send::Nothing:
        text = request(route.method, rest.empty() ? path : path + "?" + percentEncoded(rest), token, "", {});
        break;
    case Send::Json:
        text = request(route.method, path, token, (how & 0x20) ? "text/plain" : "application/json", rest);
        break;
    case Send::Upload:
        // The boundary is fixed, so an input forms valid parts only if it carries "--fuzz" lines
        // itself.
        text = request(route.method, path, token, "multipart/form-data; boundary=fuzz", rest);
        break;
    }
    const Answer answer = service.serve(text);
    // Refusals with 4xx are fine, since most inputs are nonsense.
    require(answer.status >= 200 && answer.status < 500,
            std::string(route.method) + " " + path + " answered " + std::to_string(answer.status) + ": " + answer.body);
    if (answer.contentType.rfind("application/json", 0) == 0) {
        boost::system::error_code error;
        // The overload with an error code reports bad JSON instead of throwing, so the message
        // below can name the route and show the body.
        static_cast<void>(boost::json::parse(answer.body, error));
        require(!error, std::string(route.method) + " " + path + " answered with broken JSON: " + answer.body);
    }
    return 0;
}
