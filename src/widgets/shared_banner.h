// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "models/category.h"

#include <QWidget>

namespace orvel {

class IconLabel;
class TextLabel;

// The pale teal band over a group that another user shared: who shared it, and whether the
// user may add and tick off tasks in it or only look.
class SharedBanner : public QWidget {
    Q_OBJECT

public:
    explicit SharedBanner(QWidget* parent = nullptr);

    void setGroup(const Category& group);
    [[nodiscard]] QString text() const;

    // "Ana shared this group with you. You can add and tick off tasks." or "... with you to view."
    [[nodiscard]] static QString textFor(const Category& group);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconLabel* m_icon;
    TextLabel* m_text;
};

} // namespace orvel
