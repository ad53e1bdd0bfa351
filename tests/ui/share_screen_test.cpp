// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "screens/share_texts.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

const QDateTime kNow(QDate(2025, 3, 5), QTime(12, 0));

TEST(ShareTexts, AgeIsTruncatedToWholeUnits)
{
    struct Case {
        qint64 secondsAgo;
        const char* text;
    };
    const Case cases[] = {
        {0, "just now"},
        {59, "just now"},
        {-3600, "just now"}, // a moment ahead of now
        {60, "1m ago"},
        {59 * 60 + 59, "59m ago"},
        {61 * 60, "1h ago"},
        {47 * 3600, "1d ago"},
        {29 * 86400, "29d ago"},
        {30 * 86400, "1mo ago"},
        {59 * 86400, "1mo ago"},
        {60 * 86400, "2mo ago"},
        {400 * 86400, "13mo ago"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sharing::_ago(kNow.addSecs(-c.secondsAgo), kNow), QString::fromUtf8(c.text))
            << c.secondsAgo << " s ago";
    }
}

TEST(ShareTexts, AgeReadsAMomentGivenInUtcAsLocalTime)
{
    // 10:30 UTC is 11:30 in Berlin, half an hour before noon there.
    const QDateTime utc(QDate(2025, 3, 5), QTime(10, 30), Qt::UTC);
    EXPECT_EQ(sharing::_ago(utc, kNow), QStringLiteral("30m ago"));
}

TEST(ShareTexts, ViewCountNamesViewsAndTheLastOpening)
{
    struct Case {
        int views;
        std::optional<qint64> lastSecondsAgo;
        const char* text;
    };
    const Case cases[] = {
        {0, std::nullopt, "0 views"},
        {1, 3 * 86400, "1 view · last opened 3d ago"},
        {1, std::nullopt, "1 view"},
        {5, 90 * 60, "5 views · last opened 1h ago"},
    };
    for (const Case& c : cases) {
        PublicLink link;
        link.viewCount = c.views;
        if (c.lastSecondsAgo)
            link.lastViewedAt = kNow.addSecs(-*c.lastSecondsAgo);
        EXPECT_EQ(sharing::viewCountText(link, kNow), QString::fromUtf8(c.text));
    }
}

TEST(ShareTexts, StatusLineSaysTheFirstThatApplies)
{
    struct Case {
        const char* status;
        std::optional<qint64> seenSecondsAgo;
        const char* text;
    };
    const Case cases[] = {
        {"waiting", std::nullopt, "No orvel account on that address yet"},
        {"waiting", 60, "No orvel account on that address yet"},
        {"invited", std::nullopt, "Waiting for them to accept"},
        {"accepted", 2 * 3600, "Last opened 2h ago"},
        {"accepted", std::nullopt, "lee@example.com"},
    };
    for (const Case& c : cases) {
        Share share;
        share.email = QStringLiteral("lee@example.com");
        share.status = QString::fromUtf8(c.status);
        if (c.seenSecondsAgo)
            share.lastSeenAt = kNow.addSecs(-*c.seenSecondsAgo);
        EXPECT_EQ(sharing::statusLine(share, kNow), QString::fromUtf8(c.text)) << c.status;
    }
}

TEST(ShareTexts, APersonWithoutANameIsShownByAddress)
{
    Share share;
    share.email = QStringLiteral("lee@example.com");
    EXPECT_EQ(sharing::personName(share), QStringLiteral("lee@example.com"));
    EXPECT_EQ(sharing::avatarLetters(share), QStringLiteral("LE"));
    share.person = QStringLiteral("Lee Park");
    EXPECT_EQ(sharing::personName(share), QStringLiteral("Lee Park"));
    share.email = QStringLiteral("x");
    EXPECT_EQ(sharing::avatarLetters(share), QStringLiteral("X"));
}

TEST(ShareTexts, AnInviteAddressIsTrimmedAndNeedsAnAtSign)
{
    EXPECT_EQ(sharing::inviteAddress(QStringLiteral("  Lee@Example.com \t")), QStringLiteral("Lee@Example.com"));
    EXPECT_EQ(sharing::inviteAddress(QStringLiteral("   ")), QString());
    EXPECT_EQ(sharing::inviteAddress(QStringLiteral("lee.example.com")), QString());
}

} // namespace
} // namespace orvel
