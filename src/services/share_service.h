// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/invitation.h"
#include "models/public_link.h"
#include "models/share.h"
#include "models/sharing_info.h"
#include "services/wire.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvel {

class ApiClient;

// Shares, public links and invitations. The target is one group or one task: where both
// ids can be given, the group id wins; giving neither is a std::invalid_argument.
// Stateless over the shared ApiClient; catches nothing.
class ShareService {
public:
    explicit ShareService(ApiClient& api);

    // Sends both requests at once; fails when either fails.
    QCoro::Task<SharingInfo> fetch(std::optional<std::int64_t> categoryId, std::optional<std::int64_t> todoId);
    // access is "read" or "write".
    QCoro::Task<Share> invite(QString access, std::optional<std::int64_t> categoryId, QString email,
                              std::optional<std::int64_t> todoId);
    QCoro::Task<Share> setAccess(std::int64_t id, QString access);
    QCoro::Task<> revoke(std::int64_t id);
    QCoro::Task<PublicLink> publish(std::optional<std::int64_t> categoryId, std::optional<std::int64_t> todoId);
    QCoro::Task<PublicLink> setShowCompleted(std::int64_t id, bool value);
    QCoro::Task<PublicLink> rotate(std::int64_t id);
    QCoro::Task<> unpublish(std::int64_t id);
    QCoro::Task<QList<Invitation>> fetchInvitations();
    // The same "only if changed" since the copy named by tag (see ApiClient::getRevision).
    QCoro::Task<wire::Revised<Invitation>> fetchInvitationsIfChanged(QByteArray tag);
    QCoro::Task<> acceptInvitation(std::int64_t id);
    QCoro::Task<> declineInvitation(std::int64_t id);

private:
    ApiClient& m_api;
};

} // namespace orvel
