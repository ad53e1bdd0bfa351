// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "ui/card.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace orvel {

class AuthProvider;
class RadioRow;
class SwitchRow;
class TextLabel;

// The first day of the week and whether the weekend is shown, both kept on the account so that
// the website follows. Each tap saves at once; while a save runs the controls are disabled, and
// a refusal shows under them.
class WeekStartSection : public SectionCard {
    Q_OBJECT

public:
    explicit WeekStartSection(AuthProvider* auth, QWidget* parent = nullptr);

    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] const std::optional<QString>& error() const { return m_error; }
    [[nodiscard]] RadioRow* mondayRow() const { return m_monday; }
    [[nodiscard]] RadioRow* sundayRow() const { return m_sunday; }
    [[nodiscard]] SwitchRow* weekendRow() const { return m_weekend; }

    // Shows the session's current choice.
    void refresh();

private:
    QCoro::Task<> _save(std::optional<int> weekday, std::optional<bool> weekend);

    AuthProvider* m_auth;
    RadioRow* m_monday;
    RadioRow* m_sunday;
    SwitchRow* m_weekend;
    TextLabel* m_errorLine;
    bool m_saving = false;
    std::optional<QString> m_error;
};

} // namespace orvel
