// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/file_secure_store.h"
#include "services/api_client.h"
#include "support/await_task.h"
#include "support/cli_process.h"
#include "support/lists.h"
#include "support/qt_printers.h"
#include "support/server_fixture.h"

#include <boost/json.hpp>

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <memory>

namespace orvel::test {

// orvel-cli against a fresh orvel-server of its own.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (CliProcess::binary().isEmpty())
            GTEST_SKIP() << "orvel-cli is not built (ORVEL_CLI_BIN is empty)";
        if (!server.available())
            GTEST_SKIP() << server.error().toStdString();
        ASSERT_TRUE(server.started()) << server.error().toStdString();
        cli = std::make_unique<CliProcess>(server.baseUrl());
    }

    // Runs call(api) in this process, signed in as account through its token file: for what
    // the command line does not offer (making groups, sharing).
    template<typename Call>
    auto as(const QString& account, Call call)
    {
        QNetworkAccessManager http;
        FileSecureStore store(cli->tokenFile(account));
        ApiClient api(http, store, server.baseUrl());
        awaitTask(api.loadTokens());
        return awaitTask(call(api));
    }

    [[nodiscard]] static QStringList args(std::initializer_list<const char*> list) { return words(list); }

    // The task with that id in a list --json answer, or null.
    [[nodiscard]] static boost::json::value taskIn(const boost::json::value& list, std::int64_t id)
    {
        if (!list.is_object())
            return nullptr;
        for (const auto& task : list.at("tasks").as_array()) {
            if (task.at("id").to_number<std::int64_t>() == id)
                return task;
        }
        return nullptr;
    }

    ServerFixture server;
    std::unique_ptr<CliProcess> cli;
};

} // namespace orvel::test
