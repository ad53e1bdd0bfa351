// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "platform/file_picker.h"

#include <QString>

#include <deque>
#include <variant>

namespace orvel {

// Answers each pick with the next queued file, a cancel, or a read failure; cancels when the
// queue is empty. For tests and the gallery.
class MemoryFilePicker final : public FilePicker {
public:
    struct Cancel {};
    struct Unreadable {
        QString message;
    };
    using Answer = std::variant<PickedFile, Cancel, Unreadable>;

    QCoro::Task<std::optional<PickedFile>> pickFile(QObject* near) override;

    void enqueue(Answer answer) { m_answers.push_back(std::move(answer)); }
    [[nodiscard]] int picks() const { return m_picks; }

private:
    std::deque<Answer> m_answers;
    int m_picks = 0;
};

} // namespace orvel
