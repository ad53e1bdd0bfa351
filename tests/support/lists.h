// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/todo.h"

#include <QList>
#include <QStringList>

#include <cstdint>
#include <initializer_list>

namespace orvel::test {

// A command line written as C strings.
[[nodiscard]] inline QStringList words(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* word : list)
        result.append(QString::fromUtf8(word));
    return result;
}

// The ids of the tasks, in their order.
[[nodiscard]] inline QList<std::int64_t> ids(const QList<Todo>& todos)
{
    QList<std::int64_t> out;
    for (const Todo& todo : todos)
        out.append(todo.id);
    return out;
}

} // namespace orvel::test
