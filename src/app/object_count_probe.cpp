// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/object_count_probe.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdio>

// QtCore's hook table (as debugging tools use it): slots 3 and 4 are called on every QObject
// construction and destruction, from any thread.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace orvel {

namespace {

constexpr int addObjectHook = 3;
constexpr int removeObjectHook = 4;

using ObjectHook = void (*)(QObject*);

// Relaxed order is enough: the hooks may run on several threads at once, but the number guards no
// other memory. Objects built before installation are not counted, yet their destruction is, so
// the value can drop below zero.
std::atomic<long long> liveObjects{0};
// What the slots held before, null if empty; calls are passed on to it, so a tool already attached
// keeps working.
ObjectHook previousAdd = nullptr;
ObjectHook previousRemove = nullptr;

void objectAdded(QObject* object)
{
    liveObjects.fetch_add(1, std::memory_order_relaxed);
    if (previousAdd)
        previousAdd(object);
}

void objectRemoved(QObject* object)
{
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
    if (previousRemove)
        previousRemove(object);
}

// Read once per process. Unset or non-numeric text gives 0, which both public functions treat as
// off, like a negative value.
int reportPeriodMs()
{
    static const int period = qEnvironmentVariableIntValue("ORVEL_OBJECT_COUNT_MS");
    return period;
}

} // namespace

void installObjectCountProbe()
{
    if (reportPeriodMs() <= 0 || previousAdd == &objectAdded)
        return;
    // The old values must be saved before the slots are overwritten, or the chain to them is lost.
    previousAdd = reinterpret_cast<ObjectHook>(qtHookData[addObjectHook]);
    previousRemove = reinterpret_cast<ObjectHook>(qtHookData[removeObjectHook]);
    qtHookData[addObjectHook] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[removeObjectHook] = reinterpret_cast<quintptr>(&objectRemoved);
}

void startObjectCountReport()
{
    if (reportPeriodMs() <= 0 || QCoreApplication::instance() == nullptr)
        return;
    // The application object owns the timer and deletes it.
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [] {
        std::fprintf(stderr, "orvel: qobjects %lld\n", liveObjects.load(std::memory_order_relaxed));
        std::fflush(stderr);
    });
    timer->start(reportPeriodMs());
}

} // namespace orvel
