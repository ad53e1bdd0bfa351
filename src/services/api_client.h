// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QCoro/QCoroTask>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace orvel {

class SecureStore;

// The one gateway to the task service: builds URLs from the base, adds the bearer token,
// renews an expired access token once per call and retries once, keeps both tokens in
// the secure store, and turns refused calls into ApiException. Failures to reach the
// service, or answers that are not JSON, raise NetworkError.
//
// The bearer token only ever goes to the service's own origin; redirects are followed
// by hand (GET only) so that it never travels to another one.
class ApiClient : public QObject {
    Q_OBJECT

public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;
    // Bytes of the request body sent so far against its total, as an upload goes out.
    using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

    // One answer before decoding.
    struct Response {
        int status = 0;
        QByteArray contentType;
        QByteArray location;
        QByteArray etag;
        QByteArray body;
    };

    // A read that may come back "not changed". body is nothing when the service answered
    // 304 to the tag the caller gave (the tag stays); otherwise it is the decoded answer and
    // tag the answer's ETag (empty when the service sends none).
    struct Revision {
        std::optional<boost::json::value> body;
        QByteArray tag;
    };

    // Uses AppConfig::apiBase().
    ApiClient(QNetworkAccessManager& http, SecureStore& store, QObject* parent = nullptr);
    // apiBase: an origin without trailing slash, e.g. http://127.0.0.1:8000
    ApiClient(QNetworkAccessManager& http, SecureStore& store, QString apiBase, QObject* parent = nullptr);

    [[nodiscard]] QString apiBase() const { return m_apiBase; }
    [[nodiscard]] QString apiUrl() const { return m_apiBase + QStringLiteral("/api"); }
    [[nodiscard]] std::optional<QString> accessToken() const { return m_access; }
    [[nodiscard]] std::optional<QString> refreshToken() const { return m_refresh; }
    // Whether url has the scheme, host and port of apiBase: the only place the token goes.
    [[nodiscard]] bool isOnApiOrigin(const QUrl& url) const;

    QCoro::Task<> loadTokens();
    // Without a refresh token the stored one stays.
    QCoro::Task<> saveTokens(QString access, std::optional<QString> refresh);
    QCoro::Task<> clearTokens();
    // Asks the service to end the session of the refresh token held (the call goes out and is
    // not waited for); does nothing without one. Call it before clearTokens().
    void endSession();

    QCoro::Task<boost::json::value> get(QString path);
    // GET with If-None-Match: knownTag (none when empty). The caller keeps the body that went
    // with its tag; this remembers nothing, so callers that hold different copies of the same
    // list never mistake each other's tags for their own.
    QCoro::Task<Revision> getRevision(QString path, QByteArray knownTag, bool retry = true);
    QCoro::Task<boost::json::value> post(QString path, std::optional<boost::json::object> body = std::nullopt,
                                         bool auth = true);
    QCoro::Task<boost::json::value> patch(QString path, boost::json::object body);
    // The DELETE call; "delete" is a keyword. Null for an empty answer.
    QCoro::Task<boost::json::value> del(QString path);
    // A multipart form with one part "file" (application/octet-stream). progress, when given,
    // hears how far the body has gone out (again from zero if the call is retried).
    QCoro::Task<boost::json::value> upload(QString path, QByteArray bytes, QString filename, bool retry = true,
                                           UploadProgress progress = {});
    // The raw body of an absolute URL; the token goes along only on the service's origin.
    QCoro::Task<QByteArray> fetchBytes(QUrl url, bool retry = true);

    // The decoded body of an answer (null when empty); ApiException for a status outside
    // 200-299, NetworkError when the body is not JSON.
    [[nodiscard]] static boost::json::value _decode(const Response& response);
    // The display message for a refused call.
    [[nodiscard]] static QString _errorMessage(int status, const boost::json::value& body);

private:
    QCoro::Task<boost::json::value> _send(QByteArray method, QString path, bool auth = true,
                                          std::optional<boost::json::object> body = std::nullopt,
                                          bool retry = true);
    QCoro::Task<Response> _dispatch(QByteArray method, QUrl url, Headers headers,
                                    std::optional<QByteArray> body);
    [[nodiscard]] Headers _headers(bool auth) const;
    [[nodiscard]] QUrl _uri(const QString& path) const;
    QCoro::Task<bool> _refreshAccess();

    [[nodiscard]] QNetworkRequest _request(const QUrl& url, const Headers& headers) const;
    static QCoro::Task<Response> _receive(QNetworkReply* reply);
    void _checkBase() const;

    QNetworkAccessManager& m_http;
    SecureStore& m_store;
    QString m_apiBase;
    std::optional<QString> m_baseProblem;
    std::optional<QString> m_access;
    std::optional<QString> m_refresh;
};

} // namespace orvel
