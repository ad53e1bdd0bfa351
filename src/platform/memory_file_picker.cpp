// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "platform/memory_file_picker.h"

#include "platform/file_error.h"

namespace orvel {

// Plays back queued answers in order, one for each pick, and counts the picks, those with an empty
// queue included.
QCoro::Task<std::optional<PickedFile>> MemoryFilePicker::pickFile(QObject* /*near*/)
{
    ++m_picks;
    if (m_answers.empty())
        co_return std::nullopt;
    Answer answer = std::move(m_answers.front());
    // Removed before it is acted on, so an Unreadable answer fails one pick only.
    m_answers.pop_front();
    if (auto* file = std::get_if<PickedFile>(&answer))
        co_return std::move(*file);
    if (auto* unreadable = std::get_if<Unreadable>(&answer))
        throw FileError(unreadable->message);
    co_return std::nullopt;
}

} // namespace orvel
