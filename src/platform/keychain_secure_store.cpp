// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/keychain_secure_store.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>
#include <QDebug>

#include <memory>

namespace orvel {

namespace {

// Keeps secrets in the system keyring and moves to memory when a job ends with any error but a
// missing entry. Each operation builds a job for its key and passes it to run(), which starts it,
// waits and sorts the outcome. A failure sets m_memoryOnly, which nothing here sets back, so later
// calls go straight to m_memory.
struct LaterDeleter {
    // The coroutine resumes from the job's own finished signal, so deletion waits for the event
    // loop instead of destroying the sender in mid-emission.
    void operator()(QObject* object) const { object->deleteLater(); }
};

template<typename JobType>
std::unique_ptr<JobType, LaterDeleter> makeJob(const QString& service, const QString& key)
{
    std::unique_ptr<JobType, LaterDeleter> job(new JobType(service));
    // By default a job deletes itself once finished; here the caller still reads its result and
    // the pointer owns it.
    job->setAutoDelete(false);
    // A plain-file fallback would put the tokens on disk in the clear.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<bool> KeychainSecureStore::run(QKeychain::Job* job)
{
    // Set up before start(), so that a job finishing at once is not missed.
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
    switch (job->error()) {
    case QKeychain::NoError:
    // A missing entry is the answer of a working keyring, so it must not trigger the fallback.
    case QKeychain::EntryNotFound:
        co_return true;
    default:
        fallBack(job->errorString());
        co_return false;
    }
}

void KeychainSecureStore::fallBack(const QString& reason)
{
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    // Without a session bus the keyring library only knows "Unknown error", which reads like a
    // failure of orvel; the plain fact is that no keyring runs.
    if (reason.isEmpty() || reason == QLatin1String("Unknown error"))
        qDebug().noquote() << QStringLiteral("No keyring is running, so the sign-in lasts for this run only.");
    else
        qDebug().noquote() << QStringLiteral("The keyring did not answer (%1), so the sign-in lasts for this run only.")
                                  .arg(reason);
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    if (!m_memoryOnly) {
        auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
        if (co_await run(job.get())) {
            if (job->error() == QKeychain::EntryNotFound)
                co_return std::nullopt;
            co_return job->textData();
        }
    }
    // Memory has only what was written since the keyring failed; an entry stored there earlier
    // reads as absent.
    co_return m_memory.value(key);
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    if (!m_memoryOnly) {
        auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
        job->setTextData(value);
        if (co_await run(job.get()))
            co_return;
    }
    m_memory.setValue(key, value);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    co_await m_memory.remove(key);
    if (m_memoryOnly)
        co_return;
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
}

} // namespace orvel
