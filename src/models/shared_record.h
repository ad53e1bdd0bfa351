// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QList>

#include <memory>
#include <optional>
#include <utility>

namespace orvel {

// A read-only record held by shared ownership: copying one costs a reference count, not a copy
// of every text the record holds. It reads like a pointer (`if (r)`, `r->title`, `*r`) and
// may be empty; two compare equal when both are empty or their records are equal.
template <typename Record>
class SharedRecord {
public:
    SharedRecord() = default;
    SharedRecord(std::nullopt_t) { }
    SharedRecord(const Record& record)
        : m_record(std::make_shared<const Record>(record))
    {
    }
    SharedRecord(Record&& record)
        : m_record(std::make_shared<const Record>(std::move(record)))
    {
    }

    // The record at index of list, kept alive by owner, which holds a copy of that list. Many
    // records of one list share one owner, so planning thousands of them allocates once.
    static SharedRecord inList(const std::shared_ptr<const QList<Record>>& owner, qsizetype index)
    {
        SharedRecord shared;
        shared.m_record = std::shared_ptr<const Record>(owner, owner->constData() + index);
        return shared;
    }

    [[nodiscard]] const Record* get() const { return m_record.get(); }
    const Record* operator->() const { return m_record.get(); }
    const Record& operator*() const { return *m_record; }
    explicit operator bool() const { return m_record != nullptr; }

    friend bool operator==(const SharedRecord& a, const SharedRecord& b)
    {
        if (a.m_record == b.m_record)
            return true;
        return a.m_record && b.m_record && *a.m_record == *b.m_record;
    }

private:
    std::shared_ptr<const Record> m_record;
};

} // namespace orvel
