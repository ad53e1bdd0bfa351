// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/fixture_session.h"

#include "screens/navigation.h"

#include <QCoro/QCoroTask>

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include <cstring>
#include <exception>
#include <utility>

namespace orvel {

namespace {

Q_LOGGING_CATEGORY(lcFixture, "orvel.fixture")

// A reply whose status and body are known when it is made. It finishes on the next turn of
// the event loop, as a real reply would, or when its network releases it.
class CannedReply : public QNetworkReply {
public:
    // Everything a caller may ask of the reply is set here, before it finishes: the request, the
    // URL, the verb, the status and any error. The body is moved in and then read out through
    // readData.
    CannedReply(const QNetworkRequest& request, QNetworkAccessManager::Operation op, const QByteArray& verb,
                QByteArray body, int status, QObject* parent)
        : QNetworkReply(parent)
        , m_body(std::move(body))
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(op);
        setAttribute(QNetworkRequest::CustomVerbAttribute, verb);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        // The type is the same for every body, including the few bytes of PDF that a gallery page
        // serves, so code under test cannot tell the two apart by this header.
        setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
        setHeader(QNetworkRequest::ContentLengthHeader, m_body.size());
        // A status alone does not make a QNetworkReply fail; error() has to be set as well. The
        // order of the tests matters: 401 and 404 have their own codes, 502 becomes
        // InternalServerError, and a remaining one such as 413 falls through to
        // ProtocolInvalidOperationError.
        if (status >= 400) {
            const NetworkError code = status == 401 ? AuthenticationRequiredError
                : status == 404                     ? ContentNotFoundError
                : status >= 500                     ? InternalServerError
                                                    : ProtocolInvalidOperationError;
            setError(code, QStringLiteral("HTTP %1").arg(status));
        }
        // A reply must be open before it can be read. Unbuffered keeps QIODevice from reading
        // ahead into a buffer of its own, so m_offset follows what the caller has really taken.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // The zero timer leaves the caller time to connect to the reply's signals after createRequest
    // has returned it. With the reply as context, nothing fires if it is deleted first.
    void finishSoon()
    {
        QTimer::singleShot(0, this, [this] {
            // Marked finished before the signals, so that a handler which reads to the end gets -1
            // from readData rather than 0. An empty body, such as that of a 204, sends no
            // readyRead.
            setFinished(true);
            Q_EMIT metaDataChanged();
            if (!m_body.isEmpty())
                Q_EMIT readyRead();
            if (error() != NoError)
                Q_EMIT errorOccurred(error());
            Q_EMIT finished();
        });
    }

    void abort() override
    {
        // A reply that has already finished keeps its result and sends no second finished signal.
        // Otherwise the signals go out within this call, which also ends a held reply without
        // waiting for its release.
        if (isFinished())
            return;
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        setFinished(true);
        Q_EMIT errorOccurred(OperationCanceledError);
        Q_EMIT finished();
    }

    [[nodiscard]] qint64 bytesAvailable() const override
    {
        // Counts the unread part of the body plus anything the base class holds, as QIODevice asks
        // of its subclasses. After 4 of 10 bytes have been read, the body's share is 6.
        return m_body.size() - m_offset + QNetworkReply::bytesAvailable();
    }
    [[nodiscard]] bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Hands out at most what is left. For the body {} and a maxSize of 16, the first call
        // copies 2 bytes. The next has none left and returns -1 once the reply has finished, or 0
        // before that, meaning that more may still come.
        const qint64 count = std::min(maxSize, m_body.size() - m_offset);
        if (count <= 0)
            return isFinished() ? -1 : 0;
        std::memcpy(data, m_body.constData() + m_offset, static_cast<size_t>(count));
        m_offset += count;
        return count;
    }

private:
    QByteArray m_body;
    qint64 m_offset = 0;
};

QByteArray verbOf(QNetworkAccessManager::Operation op, const QNetworkRequest& request)
{
    switch (op) {
    case QNetworkAccessManager::GetOperation:
        return QByteArrayLiteral("GET");
    case QNetworkAccessManager::PostOperation:
        return QByteArrayLiteral("POST");
    case QNetworkAccessManager::PutOperation:
        return QByteArrayLiteral("PUT");
    case QNetworkAccessManager::DeleteOperation:
        return QByteArrayLiteral("DELETE");
    case QNetworkAccessManager::HeadOperation:
        return QByteArrayLiteral("HEAD");
    default:
        // Qt has no operation of its own for PATCH. Such a request is sent as a custom one, and
        // its verb is read from the request's attribute.
        return request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    }
}

// The path below /api with its query, as rules and the request log name it.
QString apiPath(const QUrl& url)
{
    QString path = url.path();
    if (path.startsWith(QLatin1String("/api")))
        path.remove(0, 4);
    if (url.hasQuery())
        path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    return path;
}

// Runs task to its end in a local event loop. Gallery pages and tests build their screens
// from what it loaded, so they wait; a task that hangs is given up after a few seconds.
void runToEnd(QCoro::Task<>&& task)
{
    // The runner catches whatever the task throws and logs it, so a failed load returns to the
    // caller like one that worked. Both paths set done and quit the loop.
    QEventLoop loop;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            co_await task;
        } catch (const std::exception& error) {
            qCWarning(lcFixture) << "fixture load failed:" << error.what();
        } catch (...) {
            qCWarning(lcFixture) << "fixture load failed";
        }
        done = true;
        loop.quit();
    };
    // The runner is a named local because the coroutine goes on using its captures after the first
    // suspension; a temporary lambda would be gone by then.
    QCoro::Task<> running = runner();
    // A task that never suspends is done already. Its quit came before exec and had no effect, so
    // entering the loop now would wait out the full ten seconds.
    if (done)
        return;
    // The loop is the timer's receiver, so a timer still pending when the task ends in time goes
    // away with it.
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    loop.exec();
}

QString day(const QDateTime& now, int offset)
{
    return now.date().addDays(offset).toString(Qt::ISODate);
}

} // namespace

// Rules are only added, never replaced. Since createRequest searches from the newest, a later call
// overrides an earlier one with the same method and a prefix that also matches.
void FixtureNetwork::answer(const QByteArray& method, const QString& prefix, QByteArray body, int status)
{
    m_rules.append(Rule{method, prefix, std::move(body), status});
}

// Affects only requests made from now on; a reply already on its way finishes as usual.
void FixtureNetwork::hold(const QByteArray& method, const QString& prefix)
{
    m_held.append(Held{method, prefix});
}

void FixtureNetwork::release()
{
    // The holds go first and the waiting list is emptied before the loop, so new requests are
    // answered normally. The released replies keep the body and status picked when they were
    // requested, even if rules have been added since.
    m_held.clear();
    const QList<QPointer<QNetworkReply>> waiting = std::exchange(m_waiting, {});
    for (const QPointer<QNetworkReply>& reply : waiting) {
        // The pointer is null when the reply was deleted while it waited. The cast holds because
        // createRequest puts only CannedReply objects on this list.
        if (reply)
            static_cast<CannedReply*>(reply.data())->finishSoon();
    }
}

void FixtureNetwork::clearRequests()
{
    // The two lists run in parallel, one body for each request, so they are cleared together.
    m_requests.clear();
    m_bodies.clear();
}

// Logs the request, picks its answer from the rules, then either sends the reply on its way or
// keeps it back. No request leaves the process.
QNetworkReply* FixtureNetwork::createRequest(Operation op, const QNetworkRequest& request, QIODevice* outgoingData)
{
    const QByteArray verb = verbOf(op, request);
    const QString path = apiPath(request.url());
    m_requests.append(QString::fromLatin1(verb) + QLatin1Char(' ') + path);
    // A request without data still adds an empty entry, which keeps each body at the same index as
    // its line in m_requests.
    m_bodies.append(outgoingData ? outgoingData->readAll() : QByteArray());

    QByteArray body = QByteArrayLiteral(R"({"detail":"Not found."})");
    int status = 404;
    for (auto rule = m_rules.crbegin(); rule != m_rules.crend(); ++rule) {
        if (rule->method == verb && path.startsWith(rule->prefix)) {
            body = rule->body;
            status = rule->status;
            break;
        }
    }
    auto* reply = new CannedReply(request, op, verb, std::move(body), status, this);
    // A held reply is returned like any other, but without finishSoon, so it stays unfinished
    // until release or abort.
    for (const Held& held : std::as_const(m_held)) {
        if (held.method == verb && path.startsWith(held.prefix)) {
            m_waiting.append(reply);
            return reply;
        }
    }
    reply->finishSoon();
    return reply;
}

FixtureSession::FixtureSession(QObject* owner, QDateTime pinnedNow)
    : QObject(owner)
    , now(std::move(pinnedNow))
    , api(http, secrets, QStringLiteral("http://127.0.0.1:9"))
    , notifications(scheduler, settingsService, [this] { return this->now; })
    , widget(shared, settingsService, [this] { return this->now.date(); })
    , todos(api, notifications, widget, settingsService, [this] { return this->now.date(); })
    , auth(api)
    , settings(settingsService, widget)
{
    // The clocks passed around here read now at each call instead of copying it, so changing now
    // moves them all together. The rules that follow are defaults, which a later serve or answer
    // call overrides.
    todos.setClock([this] { return this->now; });
    serveUser(demoUser());
    serveGroups(demoGroups());
    serveTasks(demoTasks(this->now));
    serveInvitations(QByteArrayLiteral("[]"));
    serveEvents(demoEvents(this->now));
    // Changes answer with an empty object; the reload after them reads the canned lists.
    for (const QByteArray& method : {QByteArrayLiteral("POST"), QByteArrayLiteral("PATCH"), QByteArrayLiteral("PUT")})
        http.answer(method, QStringLiteral("/"), QByteArrayLiteral("{}"));
    // A deletion answers 204 with no body. The general prefix / is registered for changes only, so
    // a GET without a rule of its own still ends in 404.
    http.answer("DELETE", QStringLiteral("/"), QByteArray(), 204);
    http.answer("GET", QStringLiteral("/shares/"), QByteArrayLiteral("[]"));
    http.answer("GET", QStringLiteral("/public-links/"), QByteArrayLiteral("[]"));
}

// The context is made from the addresses of this session's members, so the session has to live as
// long as the screens that use it.
AppContext FixtureSession::app()
{
    return makeAppContext(&auth, &todos, &settings, &api);
}

void FixtureSession::serveUser(QByteArray json)
{
    http.answer("GET", QStringLiteral("/auth/me/"), std::move(json));
}

void FixtureSession::serveTasks(QByteArray json)
{
    http.answer("GET", QStringLiteral("/todos/"), std::move(json));
}

void FixtureSession::serveGroups(QByteArray json)
{
    http.answer("GET", QStringLiteral("/categories/"), std::move(json));
}

void FixtureSession::serveInvitations(QByteArray json)
{
    http.answer("GET", QStringLiteral("/invitations/"), std::move(json));
}

void FixtureSession::serveEvents(QByteArray json)
{
    http.answer("GET", QStringLiteral("/calendar-events/"), std::move(json));
}

void FixtureSession::signIn()
{
    // The tokens go in before bootstrap, which has to find a stored session. When signIn returns,
    // each load has ended or been given up, so callers can read the lists directly.
    secrets.setValue(kAccessTokenKey, QStringLiteral("fixture-access"));
    secrets.setValue(kRefreshTokenKey, QStringLiteral("fixture-refresh"));
    runToEnd(auth.bootstrap());
    reload();
}

void FixtureSession::reload()
{
    // Each load is waited for before the next begins, with its own limit of ten seconds. The
    // events cover 21 days back to 45 days ahead: for 4 March 2026, from 11 February to 18 April.
    runToEnd(todos.load());
    runToEnd(todos.loadCollapsedGroups());
    runToEnd(todos.loadEvents(now.date().addDays(-21), now.date().addDays(45)));
}

QByteArray FixtureSession::demoUser()
{
    return QByteArrayLiteral(R"({"id":1,"email":"alex@example.com","username":"alex","name":"Alex Morgan",)"
                             R"("week_starts_on":0,"show_weekend":true})");
}

// The ids are the category numbers used in demoTasks, which repeats the names and colours, so
// change both together. Launch lies inside Work through its parent, Family gives write access and
// Book club only read access.
QByteArray FixtureSession::demoGroups()
{
    return QByteArrayLiteral(
        R"([{"id":1,"name":"Work","color":"#0ea5e9","todo_count":4,"access":"owner","is_shared":true,"share_count":2},)"
        R"({"id":2,"name":"Home","color":"#10b981","todo_count":2,"access":"owner"},)"
        R"({"id":3,"name":"Launch","color":"#a855f7","todo_count":1,"parent":1,"parent_name":"Work","access":"owner"},)"
        R"({"id":4,"name":"Family","color":"#f59e0b","todo_count":2,"access":"write","is_shared":true,"owner_name":"Sam Lee"},)"
        R"({"id":5,"name":"Book club","color":"#f43f5e","todo_count":1,"access":"read","is_shared":true,"owner_name":"Riley Chen"}])");
}

// The gallery pages pick these tasks by id, so the ids need to stay as they are. Task 108 has
// neither a date nor a group, and 107 is completed.
QByteArray FixtureSession::demoTasks(const QDateTime& at)
{
    const QString text = QStringLiteral(R"([
{"id":101,"title":"Send the quarterly report","priority":3,"priority_label":"High","due_date":"%1","due_time":"09:00:00",
 "estimated_minutes":90,"category":1,"category_name":"Work","category_color":"#0ea5e9","access":"owner",
 "notes":"Numbers from finance first.","reminders":[{"id":1,"remind_at":"%1T08:00:00"}]},
{"id":102,"title":"Review the launch checklist","priority":2,"priority_label":"Medium","due_date":"%2","due_time":"15:30:00",
 "estimated_minutes":45,"category":3,"category_name":"Launch","category_color":"#a855f7","access":"owner","is_shared":true},
{"id":103,"title":"Book the dentist","priority":1,"priority_label":"Low","due_date":"%2","category":2,"category_name":"Home",
 "category_color":"#10b981","access":"owner"},
{"id":104,"title":"Plan the team offsite","priority":2,"priority_label":"Medium","due_date":"%3","due_time":"11:00:00",
 "estimated_minutes":120,"category":1,"category_name":"Work","category_color":"#0ea5e9","access":"owner"},
{"id":105,"title":"Pick up the birthday cake","priority":2,"priority_label":"Medium","due_date":"%4","due_time":"17:00:00",
 "category":4,"category_name":"Family","category_color":"#f59e0b","access":"write","is_shared":true,"owner_name":"Sam Lee"},
{"id":106,"title":"Read chapters 4 to 6","priority":1,"priority_label":"Low","due_date":"%5","category":5,
 "category_name":"Book club","category_color":"#f43f5e","access":"read","is_shared":true,"owner_name":"Riley Chen"},
{"id":107,"title":"Renew the car insurance","priority":3,"priority_label":"High","completed":true,"due_date":"%6",
 "category":2,"category_name":"Home","category_color":"#10b981","access":"owner"},
{"id":108,"title":"Sketch ideas for the garden","priority":1,"priority_label":"Low","access":"owner",
 "notes":"Raised beds? Ask about the soil."}
])")
                             .arg(day(at, -1), day(at, 0), day(at, 1), day(at, 2), day(at, 4), day(at, -2));
    return text.toUtf8();
}

// Filled in like the tasks: for 5 March the stand-up falls on that day, and the all-day conference
// runs from midnight on 6 March to midnight on 8 March.
QByteArray FixtureSession::demoEvents(const QDateTime& at)
{
    const QString text = QStringLiteral(R"({"events":[
{"id":1,"summary":"Stand-up","starts_at":"%1T09:30:00Z","ends_at":"%1T09:45:00Z","all_day":false,"colour":"#64748b"},
{"id":2,"summary":"Conference","starts_at":"%2T00:00:00Z","ends_at":"%3T00:00:00Z","all_day":true,"colour":"#0ea5e9"}
]})")
                             .arg(day(at, 0), day(at, 1), day(at, 3));
    return text.toUtf8();
}

// Not served by default, since the constructor registers an empty list. To show these, pass them
// to serveInvitations before the lists are loaded.
QByteArray FixtureSession::demoInvitations()
{
    return QByteArrayLiteral(
        R"([{"id":11,"target_kind":"group","target_name":"Climbing trip","access":"write","from_name":"Jordan Park",)"
        R"("from_email":"jordan@example.com"},)"
        R"({"id":12,"target_kind":"task","target_name":"Sign the lease","access":"read","from_name":"Casey Diaz",)"
        R"("from_email":"casey@example.com"}])");
}

} // namespace orvel
