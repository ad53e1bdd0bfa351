// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "services/api_client.h"

#include "config/app_config.h"
#include "models/json_read.h"
#include "platform/secure_store.h"
#include "services/api_exception.h"
#include "services/network_error.h"

#include <QCoro/QCoroNetworkReply>
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QTimeZone>

#include <cstring>
#include <memory>

namespace orvel {

namespace {

constexpr int kMaxRedirects = 5;

// The IANA name of this device's zone, sent with every call so that the service judges
// deadlines ("auto-complete at 12:00") on the user's clock rather than its own.
QByteArray timeZoneName()
{
    return QTimeZone::systemTimeZoneId();
}

struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

QString fromJson(const boost::json::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What showing a JSON value as text gives: a string as it is, anything else as JSON.
QString textForm(const boost::json::value& value)
{
    if (value.is_string())
        return fromJson(value.get_string());
    return QString::fromStdString(boost::json::serialize(value));
}

QByteArray encode(const boost::json::object& body)
{
    return QByteArray::fromStdString(boost::json::serialize(body));
}

int defaultPort(const QString& scheme)
{
    if (scheme == QLatin1String("https"))
        return 443;
    if (scheme == QLatin1String("http"))
        return 80;
    return -1;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The body as text by the charset the answer declares; JSON without a charset is UTF-8,
// anything else without one (or with one we cannot decode) Latin-1.
QString bodyText(const ApiClient::Response& response)
{
    const QList<QByteArray> parts = response.contentType.split(';');
    const QByteArray mediaType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray charset = param.mid(eq + 1).trimmed();
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(response.body);
        return QString::fromLatin1(response.body);
    }
    if (mediaType == "application/json" || (mediaType.startsWith("application/") && mediaType.endsWith("+json")))
        return QString::fromUtf8(response.body);
    return QString::fromLatin1(response.body);
}

// The parsed body, null for an empty one; NetworkError when it is not JSON.
boost::json::value parseBody(const ApiClient::Response& response)
{
    const QString text = bodyText(response);
    if (text.isEmpty())
        return nullptr;
    const QByteArray utf8 = text.toUtf8();
    boost::system::error_code error;
    boost::json::value value = parseAnswer(std::string_view(utf8.constData(), std::size_t(utf8.size())), error);
    if (error)
        throw NetworkError(QStringLiteral("The answer (HTTP %1) is not JSON: %2")
                               .arg(response.status)
                               .arg(QString::fromStdString(error.message())));
    return value;
}

// The body of a call that changes data, which the transport may send only once. Qt's HTTP/1
// channel sends a request again by itself when the connection closes before the answer has
// begun; the service may have done the work by then (a task created twice, a deletion answered
// "Not found."). Refusing to rewind makes that second send fail with ContentReSendError, a
// broken connection like any other, and leaves the choice to send again to the user.
class OneShotBody final : public QIODevice {
public:
    OneShotBody(QByteArray bytes, QObject* parent)
        : QIODevice(parent)
        , m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }

    [[nodiscard]] bool isSequential() const override { return false; }
    [[nodiscard]] qint64 size() const override { return m_bytes.size(); }
    bool reset() override { return false; }
    bool seek(qint64 position) override { return position == pos() && QIODevice::seek(position); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, m_bytes.size() - pos());
        if (count <= 0)
            return count == 0 ? 0 : -1;
        std::memcpy(data, m_bytes.constData() + pos(), static_cast<size_t>(count));
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
};

// A file name inside a quoted header parameter, escaped the way browsers do it.
QByteArray quotedFileName(const QString& filename)
{
    QByteArray name = filename.toUtf8();
    name.replace("\r\n", "%0D%0A").replace('\r', "%0D").replace('\n', "%0A").replace('"', "%22");
    return name;
}

} // namespace

ApiClient::ApiClient(QNetworkAccessManager& http, SecureStore& store, QObject* parent)
    : ApiClient(http, store, AppConfig::apiBase(), parent)
{
}

ApiClient::ApiClient(QNetworkAccessManager& http, SecureStore& store, QString apiBase, QObject* parent)
    : QObject(parent)
    , m_http(http)
    , m_store(store)
    , m_apiBase(std::move(apiBase))
{
    while (m_apiBase.endsWith(QLatin1Char('/')))
        m_apiBase.chop(1);
    m_baseProblem = AppConfig::checkBase(m_apiBase);
}

bool ApiClient::isOnApiOrigin(const QUrl& url) const
{
    const QUrl base(m_apiBase);
    const QString scheme = url.scheme().toLower();
    return scheme == base.scheme().toLower() && !url.host().isEmpty()
        && url.host().compare(base.host(), Qt::CaseInsensitive) == 0
        && url.port(defaultPort(scheme)) == base.port(defaultPort(scheme));
}

void ApiClient::_checkBase() const
{
    // Refusing here as well as at start-up keeps every client (app, agent, widget link)
    // from sending a password or token in the clear.
    if (m_baseProblem)
        throw ApiException(*m_baseProblem);
}

QCoro::Task<> ApiClient::loadTokens()
{
    std::optional<QString> access = co_await m_store.read(kAccessTokenKey);
    std::optional<QString> refresh = co_await m_store.read(kRefreshTokenKey);
    m_access = access && !access->isEmpty() ? access : std::nullopt;
    m_refresh = refresh && !refresh->isEmpty() ? refresh : std::nullopt;
}

QCoro::Task<> ApiClient::saveTokens(QString access, std::optional<QString> refresh)
{
    m_access = access;
    co_await m_store.write(kAccessTokenKey, access);
    if (refresh) {
        m_refresh = refresh;
        co_await m_store.write(kRefreshTokenKey, *refresh);
    }
}

QCoro::Task<> ApiClient::clearTokens()
{
    m_access.reset();
    m_refresh.reset();
    co_await m_store.remove(kAccessTokenKey);
    co_await m_store.remove(kRefreshTokenKey);
}

QCoro::Task<boost::json::value> ApiClient::get(QString path)
{
    co_return co_await _send(QByteArrayLiteral("GET"), std::move(path));
}

QCoro::Task<ApiClient::Revision> ApiClient::getRevision(QString path, QByteArray knownTag, bool retry)
{
    _checkBase();
    Headers headers = _headers(true);
    if (!knownTag.isEmpty())
        headers.append({QByteArrayLiteral("If-None-Match"), knownTag});
    const Response response = co_await _dispatch(QByteArrayLiteral("GET"), _uri(path), headers, std::nullopt);
    if (response.status == 401 && retry && m_refresh) {
        if (co_await _refreshAccess())
            co_return co_await getRevision(std::move(path), std::move(knownTag), false);
    }
    // A 304 without a tag asked for is not an answer to anything: _decode refuses it.
    if (response.status == 304 && !knownTag.isEmpty())
        co_return Revision{std::nullopt, std::move(knownTag)};
    boost::json::value body = _decode(response);
    co_return Revision{std::move(body), response.etag};
}

QCoro::Task<boost::json::value> ApiClient::post(QString path, std::optional<boost::json::object> body, bool auth)
{
    co_return co_await _send(QByteArrayLiteral("POST"), std::move(path), auth, std::move(body));
}

QCoro::Task<boost::json::value> ApiClient::patch(QString path, boost::json::object body)
{
    co_return co_await _send(QByteArrayLiteral("PATCH"), std::move(path), true, std::move(body));
}

QCoro::Task<boost::json::value> ApiClient::del(QString path)
{
    co_return co_await _send(QByteArrayLiteral("DELETE"), std::move(path));
}

QCoro::Task<boost::json::value> ApiClient::_send(QByteArray method, QString path, bool auth,
                                                 std::optional<boost::json::object> body, bool retry)
{
    _checkBase();
    std::optional<QByteArray> bytes;
    if (body)
        bytes = encode(*body);
    const Response response = co_await _dispatch(method, _uri(path), _headers(auth), bytes);
    if (response.status == 401 && auth && retry && m_refresh) {
        if (co_await _refreshAccess())
            co_return co_await _send(std::move(method), std::move(path), auth, std::move(body), false);
    }
    co_return _decode(response);
}

ApiClient::Headers ApiClient::_headers(bool auth) const
{
    Headers headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    if (auth && m_access)
        headers.append({QByteArrayLiteral("Authorization"), "Bearer " + m_access->toUtf8()});
    return headers;
}

QUrl ApiClient::_uri(const QString& path) const
{
    return QUrl(apiUrl() + path);
}

QNetworkRequest ApiClient::_request(const QUrl& url, const Headers& headers) const
{
    QNetworkRequest request(url);
    // Redirects are ours to follow, so that the token never rides along to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A service that stops answering ends the call instead of holding it open for ever.
    request.setTransferTimeout(static_cast<int>(AppConfig::requestTimeout().count()));
    for (const auto& [name, value] : headers) {
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0 && !isOnApiOrigin(url))
            continue;
        request.setRawHeader(name, value);
    }
    if (isOnApiOrigin(url)) {
        if (const QByteArray zone = timeZoneName(); !zone.isEmpty())
            request.setRawHeader(QByteArrayLiteral("Time-Zone"), zone);
    }
    return request;
}

void ApiClient::endSession()
{
    if (!m_refresh || m_baseProblem)
        return;
    boost::json::object body;
    body["refresh"] = m_refresh->toStdString();
    Headers headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    const QNetworkRequest request = _request(_uri(QStringLiteral("/auth/logout/")), headers);
    // Not awaited: whatever the answer (a service without the route says 404 or 405) or a
    // failure to reach it, logging out on this device goes ahead.
    QNetworkReply* reply = m_http.post(request, encode(body));
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

QCoro::Task<ApiClient::Response> ApiClient::_receive(QNetworkReply* raw)
{
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(raw);
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // Nothing here aborts a reply: a cancelled one is the transfer timeout's doing.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw RequestTimeout();
    // Errors below 200 are the transport's own (refused, reset, TLS, proxy); the rest
    // mirror the HTTP status, which is decoded like any answer.
    if (!status.isValid() || (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied))
        throw NetworkError(reply->errorString());
    Response response;
    response.status = status.toInt();
    response.contentType = reply->rawHeader(QByteArrayLiteral("Content-Type"));
    response.location = reply->rawHeader(QByteArrayLiteral("Location"));
    response.etag = reply->rawHeader(QByteArrayLiteral("ETag"));
    response.body = reply->readAll();
    co_return response;
}

QCoro::Task<ApiClient::Response> ApiClient::_dispatch(QByteArray method, QUrl url, Headers headers,
                                                      std::optional<QByteArray> body)
{
    for (int hop = 0;; ++hop) {
        const QNetworkRequest request = _request(url, headers);
        QNetworkReply* reply = nullptr;
        bool isGet = false;
        if (method == "POST" || method == "PATCH" || method == "DELETE") {
            auto* once = new OneShotBody(body.value_or(QByteArray()), nullptr);
            reply = m_http.sendCustomRequest(request, method, once);
            once->setParent(reply);
        } else {
            // A read may go again: the transport's own resend after a dropped connection is safe.
            reply = m_http.get(request);
            isGet = true;
        }
        Response response = co_await _receive(reply);
        if (!isGet || !isRedirect(response.status) || hop >= kMaxRedirects)
            co_return response;

        const QUrl next = url.resolved(QUrl::fromEncoded(response.location));
        const QString scheme = next.scheme().toLower();
        if (!next.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            co_return response;
        if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && scheme == QLatin1String("http"))
            throw NetworkError(QStringLiteral("Refused a redirect from https to plain http."));
        url = next;
    }
}

QCoro::Task<bool> ApiClient::_refreshAccess()
{
    std::optional<QString> access;
    std::optional<QString> refresh;
    if (m_refresh) {
        boost::json::object body;
        body["refresh"] = m_refresh->toStdString();
        // No Authorization: the refresh token in the body is the whole credential.
        Headers headers;
        headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        const QUrl url = _uri(QStringLiteral("/auth/token/refresh/"));
        try {
            const Response response = co_await _dispatch(QByteArrayLiteral("POST"), url, headers, encode(body));
            if (response.status == 200) {
                const boost::json::value answer = parseBody(response);
                const boost::json::object* object = answer.if_object();
                const boost::json::value* newAccess = object ? object->if_contains("access") : nullptr;
                const boost::json::value* newRefresh = object ? object->if_contains("refresh") : nullptr;
                const bool refreshUsable = !newRefresh || newRefresh->is_null() || newRefresh->is_string();
                if (newAccess && newAccess->is_string() && refreshUsable) {
                    access = fromJson(newAccess->get_string());
                    if (newRefresh && newRefresh->is_string())
                        refresh = fromJson(newRefresh->get_string());
                }
            }
        } catch (const std::exception&) {
            // Any failure on the way counts as a failed renewal, handled below.
        }
    }
    if (access) {
        co_await saveTokens(*access, refresh);
        co_return true;
    }
    co_await clearTokens();
    co_return false;
}

boost::json::value ApiClient::_decode(const Response& response)
{
    boost::json::value value = parseBody(response);
    if (response.status >= 200 && response.status <= 299)
        return value;
    throw ApiException(_errorMessage(response.status, value));
}

QString ApiClient::_errorMessage(int status, const boost::json::value& body)
{
    if (const boost::json::object* object = body.if_object()) {
        if (const boost::json::value* detail = object->if_contains("detail"); detail && !detail->is_null())
            return textForm(*detail);
        for (const auto& entry : *object) {
            const boost::json::value& value = entry.value();
            if (const boost::json::array* list = value.if_array(); list && !list->empty())
                return textForm(list->front());
            if (value.is_string())
                return fromJson(value.get_string());
        }
    }
    if (status == 401)
        return QStringLiteral("Your session expired. Please log in again.");
    return QStringLiteral("Something went wrong (HTTP %1).").arg(status);
}

QCoro::Task<boost::json::value> ApiClient::upload(QString path, QByteArray bytes, QString filename, bool retry,
                                                  UploadProgress progress)
{
    _checkBase();
    Headers headers;
    if (m_access)
        headers.append({QByteArrayLiteral("Authorization"), "Bearer " + m_access->toUtf8()});

    // The form is written out here rather than by QHttpMultiPart so that it goes out only once
    // (see OneShotBody).
    const QByteArray boundary = "orvel-form-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16)
        + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    headers.append({QByteArrayLiteral("Content-Type"), "multipart/form-data; boundary=" + boundary});
    const QByteArray form = "--" + boundary + "\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"" + quotedFileName(filename) + "\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
    auto* once = new OneShotBody(form, nullptr);
    QNetworkReply* reply = m_http.post(_request(_uri(path), headers), once);
    once->setParent(reply);
    if (progress)
        connect(reply, &QNetworkReply::uploadProgress, reply, [progress](qint64 sent, qint64 total) {
            if (total > 0)
                progress(sent, total);
        });
    const Response response = co_await _receive(reply);

    if (response.status == 401 && retry && m_refresh) {
        if (co_await _refreshAccess())
            co_return co_await upload(std::move(path), std::move(bytes), std::move(filename), false,
                                      std::move(progress));
    }
    co_return _decode(response);
}

QCoro::Task<QByteArray> ApiClient::fetchBytes(QUrl url, bool retry)
{
    _checkBase();
    Headers headers;
    if (m_access)
        headers.append({QByteArrayLiteral("Authorization"), "Bearer " + m_access->toUtf8()});
    const Response response = co_await _dispatch(QByteArrayLiteral("GET"), url, headers, std::nullopt);

    // A 401 from another origin says nothing about our token (it was not sent), so it
    // must not renew it, let alone sign the device out when that renewal fails.
    if (response.status == 401 && retry && m_refresh && isOnApiOrigin(url)) {
        if (co_await _refreshAccess())
            co_return co_await fetchBytes(std::move(url), false);
    }
    if (response.status >= 200 && response.status <= 299)
        co_return response.body;
    throw ApiException(QStringLiteral("Could not fetch that file."));
}

} // namespace orvel
