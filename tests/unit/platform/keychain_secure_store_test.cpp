// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/keychain_secure_store.h"
#include "platform/memory_secure_store.h"
#include "support/await_task.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QUuid>

using namespace orvel;
using namespace orvel::test;

namespace {

// Works whether or not a keyring answers on this machine: with one, the entries go
// there (under a service name of its own); without one, memory takes over.
TEST(KeychainSecureStore, KeepsReplacesAndRemovesValuesWithoutEverLoggingThem)
{
    // A fresh UUID in the service name keeps this run's entries apart from those of other runs and
    // of an installed app.
    const QString service = QStringLiteral("orvel-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    KeychainSecureStore store(service);
    const QString secret = QStringLiteral("tok-5f1c-secret");
    // Held in an optional so that the capture can be ended by reset before the checks below run.
    std::optional<LogCapture> log(std::in_place);

    EXPECT_EQ(awaitTask(store.read(QStringLiteral("orvel_access"))), std::nullopt);
    awaitTask(store.write(QStringLiteral("orvel_access"), QStringLiteral("first")));
    // The second write to the same key has to win, which the value in kept shows.
    awaitTask(store.write(QStringLiteral("orvel_access"), secret));
    awaitTask(store.write(QStringLiteral("orvel_refresh"), QStringLiteral("other")));
    const std::optional<QString> kept = awaitTask(store.read(QStringLiteral("orvel_access")));
    awaitTask(store.remove(QStringLiteral("orvel_access")));
    // Removing a key that is already gone must finish without throwing.
    awaitTask(store.remove(QStringLiteral("orvel_access")));
    const std::optional<QString> removed = awaitTask(store.read(QStringLiteral("orvel_access")));
    const std::optional<QString> untouched = awaitTask(store.read(QStringLiteral("orvel_refresh")));
    awaitTask(store.remove(QStringLiteral("orvel_refresh")));

    // The lines are copied out first, since reset destroys the capture.
    const QStringList messages = log->lines();
    log.reset();
    EXPECT_EQ(kept, secret);
    EXPECT_EQ(removed, std::nullopt);
    EXPECT_EQ(untouched, QStringLiteral("other"));
    // Ten store calls may leave one message at most, so falling back to memory is not reported on
    // each call.
    EXPECT_LE(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    for (const QString& message : messages)
        EXPECT_FALSE(message.contains(secret));
    // Ties the message to its cause: a line was logged exactly when the store works in memory
    // only.
    EXPECT_EQ(messages.isEmpty(), !store.inMemoryOnly());
}

TEST(MemorySecureStore, MissingKeysReadAsAbsent)
{
    MemorySecureStore store;
    // An empty value is still a value: it reads back as an engaged optional, unlike a key that was
    // never written.
    awaitTask(store.write(QStringLiteral("k"), QString()));

    EXPECT_EQ(awaitTask(store.read(QStringLiteral("k"))), QString());
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("other"))), std::nullopt);
}

} // namespace
