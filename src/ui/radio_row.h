// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "ui/pressable.h"

namespace orvel {

// A row to pick one of several options: a radio mark, a title and a muted line under it.
// Rows that share a parent are exclusive. A click on the chosen row still emits clicked().
class RadioRow : public Pressable {
    Q_OBJECT
public:
    explicit RadioRow(const QString& title, const QString& subtitle = {}, QWidget* parent = nullptr);

    void setSubtitle(const QString& subtitle);
    [[nodiscard]] QString subtitle() const { return m_subtitle; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_subtitle;
};

} // namespace orvel
