// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "services/share_service.h"

#include "services/api_client.h"
#include "services/wire.h"

#include <boost/json/object.hpp>

#include <exception>
#include <stdexcept>

namespace orvel {

namespace {

// Builds the requests for sharing a group or task and decodes the answers into model objects.
// Methods that name a target pass both optional ids through target, which yields one key and id
// for the query or the JSON body; the others put the id of a share, link or invitation into the
// path. Answers then go through fromJson or wire::readList, and exceptions pass on to whoever
// awaits the task. Arguments are taken by value, so they live in the coroutine frame while a
// request is pending.
QString number(std::int64_t value)
{
    return QString::number(value);
}

// The target's key and id: the group when given, else the task.
std::pair<const char*, std::int64_t> target(std::optional<std::int64_t> categoryId, std::optional<std::int64_t> todoId)
{
    // The group is tested first, so with group 7 and task 9 the result is "category" and 7, and
    // the task id is ignored.
    if (categoryId)
        return {"category", *categoryId};
    if (todoId)
        return {"todo", *todoId};
    // The callers are coroutines, so this surfaces when their task is awaited; they call target
    // before sending anything.
    throw std::invalid_argument("a share needs a group or a task");
}

} // namespace

ShareService::ShareService(ApiClient& api)
    : m_api(api)
{
}

QCoro::Task<SharingInfo> ShareService::fetch(std::optional<std::int64_t> categoryId,
                                             std::optional<std::int64_t> todoId)
{
    const auto [key, targetId] = target(categoryId, todoId);
    // For group 7 this is "?category=7", and the same query serves both requests.
    const QString query = QStringLiteral("?") + QLatin1String(key) + QStringLiteral("=") + number(targetId);

    // Both are under way before either is awaited; both are awaited before failing, so
    // that neither is left running on its own.
    QCoro::Task<boost::json::value> sharesCall = m_api.get(QStringLiteral("/shares/") + query);
    // A QCoro task starts when it is called, not when it is awaited, so this request goes out
    // while the first may still be pending.
    QCoro::Task<boost::json::value> linksCall = m_api.get(QStringLiteral("/public-links/") + query);
    std::exception_ptr failure;
    boost::json::value shares;
    boost::json::value links;
    try {
        shares = co_await sharesCall;
    } catch (...) {
        // The error is kept instead of leaving the function, so that the links call below is still
        // awaited. That await could not stand in this handler, because C++ forbids co_await inside
        // a catch block.
        failure = std::current_exception();
    }
    try {
        links = co_await linksCall;
    } catch (...) {
        // When both calls fail, the error from shares is the one reported and this one is dropped.
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);

    SharingInfo info;
    info.shares = wire::readList<Share>(shares, "shares");
    const QList<PublicLink> found = wire::readList<PublicLink>(links, "public links");
    // The answer is a list, but only its first link is used; with an empty list, info.link keeps
    // its initial state.
    if (!found.isEmpty())
        info.link = found.front();
    co_return info;
}

QCoro::Task<Share> ShareService::invite(QString access, std::optional<std::int64_t> categoryId, QString email,
                                        std::optional<std::int64_t> todoId)
{
    const auto [key, targetId] = target(categoryId, todoId);
    boost::json::object body;
    body["email"] = wire::text(email);
    body["access"] = wire::text(access);
    body[key] = targetId;
    co_return Share::fromJson(co_await m_api.post(QStringLiteral("/shares/"), std::move(body)));
}

QCoro::Task<Share> ShareService::setAccess(std::int64_t id, QString access)
{
    boost::json::object body;
    body["access"] = wire::text(access);
    co_return Share::fromJson(
        co_await m_api.patch(QStringLiteral("/shares/") + number(id) + QStringLiteral("/"), std::move(body)));
}

QCoro::Task<> ShareService::revoke(std::int64_t id)
{
    co_await m_api.del(QStringLiteral("/shares/") + number(id) + QStringLiteral("/"));
}

QCoro::Task<PublicLink> ShareService::publish(std::optional<std::int64_t> categoryId,
                                              std::optional<std::int64_t> todoId)
{
    const auto [key, targetId] = target(categoryId, todoId);
    boost::json::object body;
    body[key] = targetId;
    co_return PublicLink::fromJson(co_await m_api.post(QStringLiteral("/public-links/"), std::move(body)));
}

QCoro::Task<PublicLink> ShareService::setShowCompleted(std::int64_t id, bool value)
{
    boost::json::object body;
    body["show_completed"] = value;
    co_return PublicLink::fromJson(
        co_await m_api.patch(QStringLiteral("/public-links/") + number(id) + QStringLiteral("/"), std::move(body)));
}

QCoro::Task<PublicLink> ShareService::rotate(std::int64_t id)
{
    // Rotation is a POST without a body; the link to use afterwards is the one decoded from the
    // answer.
    co_return PublicLink::fromJson(
        co_await m_api.post(QStringLiteral("/public-links/") + number(id) + QStringLiteral("/rotate/")));
}

QCoro::Task<> ShareService::unpublish(std::int64_t id)
{
    co_await m_api.del(QStringLiteral("/public-links/") + number(id) + QStringLiteral("/"));
}

QCoro::Task<QList<Invitation>> ShareService::fetchInvitations()
{
    co_return wire::readList<Invitation>(co_await m_api.get(QStringLiteral("/invitations/")), "invitations");
}

QCoro::Task<wire::Revised<Invitation>> ShareService::fetchInvitationsIfChanged(QByteArray tag)
{
    // The tag is moved into the request, so from here on only answer.tag may be used.
    ApiClient::Revision answer = co_await m_api.getRevision(QStringLiteral("/invitations/"), std::move(tag));
    // No body means there is nothing newer than the caller's copy. The std::nullopt says so, and
    // differs from an empty list, which means that there are now no invitations.
    if (!answer.body)
        co_return wire::Revised<Invitation>{std::nullopt, std::move(answer.tag)};
    co_return wire::Revised<Invitation>{wire::readList<Invitation>(*answer.body, "invitations"),
                                        std::move(answer.tag)};
}

QCoro::Task<> ShareService::acceptInvitation(std::int64_t id)
{
    // The answer's content is discarded; success shows only in that nothing is thrown.
    co_await m_api.post(QStringLiteral("/invitations/") + number(id) + QStringLiteral("/accept/"));
}

QCoro::Task<> ShareService::declineInvitation(std::int64_t id)
{
    co_await m_api.post(QStringLiteral("/invitations/") + number(id) + QStringLiteral("/decline/"));
}

} // namespace orvel
