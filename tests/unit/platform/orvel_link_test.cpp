// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/orvel_link.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Tests the parser for the app's own links, which turns a text into either an OrvelLink or a
// LinkError with a reason. The first test covers the accepted forms, the second a list of near
// misses that each break one expectation.
TEST(OrvelLink, ReadsOpenAndToggleLinks)
{
    struct Case {
        const char* link;
        OrvelLink expected;
    };
    const Case cases[] = {
        {"orvel://open?id=42", {OrvelLink::Verb::open, 42, {}}},
        {"orvel://toggle?id=7", {OrvelLink::Verb::toggle, 7, {}}},
        {"orvel://toggle?id=7&token=Zk-3_q", {OrvelLink::Verb::toggle, 7, QStringLiteral("Zk-3_q")}},
        {"orvel://toggle?token=Zk&id=8", {OrvelLink::Verb::toggle, 8, QStringLiteral("Zk")}},
        {"ORVEL://open?id=1", {OrvelLink::Verb::open, 1, {}}},
        {"orvel://open?id=9223372036854775807", {OrvelLink::Verb::open, 9223372036854775807LL, {}}},
    };
    // Parameter order and the case of the scheme make no difference, and the largest signed 64-bit
    // number is still a valid id.
    for (const Case& c : cases) {
        const auto parsed = parseOrvelLink(QString::fromLatin1(c.link));
        ASSERT_TRUE(std::holds_alternative<OrvelLink>(parsed)) << c.link;
        EXPECT_EQ(std::get<OrvelLink>(parsed), c.expected) << c.link;
    }
    // The builder gives the same form that the parser accepts in the first case.
    EXPECT_EQ(openTaskLink(42), QStringLiteral("orvel://open?id=42"));
}

TEST(OrvelLink, RefusesEverythingElseWithAReason)
{
    // Ids must be plain decimal digits from 1 up to 9223372036854775807; one more is refused
    // instead of wrapping round. Signs, an encoded space, hex and fractions fail, as do repeated
    // or unknown parameters.
    const char* const refused[] = {
        "",
        "open?id=1",
        "http://open?id=1",
        "file:///etc/passwd",
        "orvel://delete?id=1",
        "orvel://open",
        "orvel://open?id=",
        "orvel://open?id=0",
        "orvel://open?id=-3",
        "orvel://open?id=+3",
        "orvel://open?id=%203",
        "orvel://open?id=3x",
        "orvel://open?id=0x1F",
        "orvel://open?id=1.5",
        "orvel://open?id=9223372036854775808",
        "orvel://open?id=1&id=2",
        "orvel://open?id=1&then=rm",
        "orvel://open?task=1",
        // Only a tick-off link carries the widget's token, and only one.
        "orvel://open?id=1&token=abc",
        "orvel://toggle?id=1&token=a&token=b",
        "orvel://toggle?token=abc",
        "orvel://open/path?id=1",
        "orvel://user@open?id=1",
        "orvel://open:80?id=1",
        "orvel://open?id=1#x",
    };
    for (const char* link : refused) {
        const auto parsed = parseOrvelLink(QString::fromLatin1(link));
        // An ASSERT, because std::get below would throw on the other alternative.
        ASSERT_TRUE(std::holds_alternative<LinkError>(parsed)) << link;
        EXPECT_TRUE(std::get<LinkError>(parsed).message.startsWith(QStringLiteral("This link cannot be opened: ")))
            << link;
    }
    // Makes an id of 301 digits, far beyond 64 bits.
    EXPECT_TRUE(std::holds_alternative<LinkError>(parseOrvelLink(QStringLiteral("orvel://open?id=1") + QString(300, QLatin1Char('1')))));
}

} // namespace
