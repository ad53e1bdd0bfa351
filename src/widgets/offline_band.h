// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QDateTime>
#include <QWidget>

#include <optional>

namespace orvel {

class Button;
class IconLabel;
class TextLabel;

// The slim band over the list while the service cannot be reached: "Offline · last updated
// HH:MM · Retry". Retry asks for a load and turns into a progress ring until setBusy(false).
class OfflineBand : public QWidget {
    Q_OBJECT

public:
    explicit OfflineBand(QWidget* parent = nullptr);

    // lastUpdated: when the lists shown were loaded; now: today's date decides whether the
    // day is named too.
    void setLastUpdated(std::optional<QDateTime> lastUpdated, const QDateTime& now);
    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const;

    // The text before Retry, e.g. "Offline · last updated 14:05".
    [[nodiscard]] QString text() const;
    [[nodiscard]] Button* retryButton() const { return m_retry; }

    // "Offline · last updated 14:05" for a moment of today, "Offline · last updated Mar 4, 14:05"
    // for an older one, "Offline" without any.
    [[nodiscard]] static QString textFor(const std::optional<QDateTime>& lastUpdated, const QDateTime& now);

    static constexpr int bandHeight = 36;

Q_SIGNALS:
    void retryRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconLabel* m_icon;
    TextLabel* m_text;
    Button* m_retry;
};

} // namespace orvel
