// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QWidget>

#include <functional>

class QSlider;

namespace orvel {

class TextLabel;

// A slider with its value written at the trailing end ("80%"). moved() follows the handle;
// committed() gives the final value once the handle is let go (or a key moved it).
class SliderRow : public QWidget {
    Q_OBJECT
public:
    SliderRow(int minimum, int maximum, int step, QWidget* parent = nullptr);

    void setValue(int value);
    [[nodiscard]] int value() const;
    void setFormatter(std::function<QString(int)> format);
    [[nodiscard]] QString valueText() const;
    [[nodiscard]] QSlider* slider() const { return m_slider; }

Q_SIGNALS:
    void moved(int value);
    void committed(int value);

private:
    void showValue(int value);

    QSlider* m_slider;
    TextLabel* m_value;
    std::function<QString(int)> m_format;
};

} // namespace orvel
