// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QWidget>

#include <optional>

namespace orvel {

class TextLabel;

// The red error box: as wide as its parent, the outlined error icon and the message wrapping
// over as many lines as it needs, with 18 px of space below.
class ErrorBanner : public QWidget {
    Q_OBJECT
public:
    explicit ErrorBanner(const QString& message = {}, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    [[nodiscard]] QString message() const;
    // Shows the banner with the message, or hides it for none.
    void showError(const std::optional<QString>& message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextLabel* m_text;
};

} // namespace orvel
