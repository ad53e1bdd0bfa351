// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "server_test_support.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace orvel::servertest {

ServerProcess &sharedServer()
{
    static ServerProcess server;
    return server;
}

std::string uniqueName(const std::string &stem)
{
    static std::atomic<int> counter{0};
    return stem + std::to_string(++counter);
}

Person newPerson(ServerProcess &server, const std::string &stem, const std::string &name)
{
    Person p;
    p.client = std::make_unique<TestClient>(server.host(), server.port());
    p.account = testkit::signUp(*p.client, uniqueName(stem), name);
    return p;
}

std::int64_t idOf(const Reply &reply)
{
    return reply.object().at("id").as_int64();
}

std::int64_t createdId(const Reply &reply)
{
    EXPECT_EQ(reply.status, 201) << describe(reply);
    return idOf(reply);
}

boost::json::object byId(const boost::json::array &list, std::int64_t id)
{
    for (const auto &v : list) {
        if (v.as_object().at("id") == id) {
            return v.as_object();
        }
    }
    return {};
}

std::int64_t makeGroup(TestClient &api, const std::string &name, boost::json::value parent, const std::string &color)
{
    using boost::json::object;
    return createdId(api.post("/api/categories/", object{{"name", name}, {"color", color}, {"parent", parent}}));
}

std::string text(const boost::json::object &obj, const char *key)
{
    const auto *v = obj.if_contains(key);
    return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

std::string dayFromToday(int days)
{
    std::time_t t = std::time(nullptr) + static_cast<std::time_t>(days) * 86400;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

std::string describe(const Reply &reply)
{
    return std::to_string(reply.status) + " " + reply.body;
}

} // namespace orvel::servertest
