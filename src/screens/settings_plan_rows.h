// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QWidget>

class QTimeEdit;

namespace orvel {

class SegmentedControl;
class SettingsProvider;
class TextLabel;

// The rows of the Week section that shape "Plan week": the working hours it places work in
// and the gap it keeps between tasks. Kept on this device. A span that does not end after it
// starts is not saved and says so.
class PlanSettingsRows : public QWidget {
    Q_OBJECT

public:
    static inline const QList<int> gapChoices{0, 5, 10, 15, 30};

    explicit PlanSettingsRows(SettingsProvider* settings, QWidget* parent = nullptr);

    [[nodiscard]] QTimeEdit* startEdit() const { return m_start; }
    [[nodiscard]] QTimeEdit* endEdit() const { return m_end; }
    [[nodiscard]] SegmentedControl* gapControl() const { return m_gap; }
    [[nodiscard]] QString errorText() const;

    // Shows the stored choice.
    void refresh();

private:
    void saveHours();

    SettingsProvider* m_settings;
    QTimeEdit* m_start;
    QTimeEdit* m_end;
    SegmentedControl* m_gap;
    TextLabel* m_error;
};

} // namespace orvel
