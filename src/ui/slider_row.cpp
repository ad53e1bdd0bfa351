// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "ui/slider_row.h"

#include "theme/text_label.h"

#include <QHBoxLayout>
#include <QSlider>

namespace orvel {

// Pairs a slider with a text of its value and keeps the value on whole steps. Changes by the user
// pass through the valueChanged handler, which snaps, updates the text and then emits the signals.
// setValue() blocks that path and refreshes the text itself, so it emits neither moved() nor
// committed(). The step must not be zero, as the snapping divides by it.
SliderRow::SliderRow(int minimum, int maximum, int step, QWidget* parent)
    : QWidget(parent),
      m_slider(new QSlider(Qt::Horizontal, this)),
      m_value(new TextLabel({}, TextStyle::label, PaletteRole::muted, this)),
      m_format([](int v) { return QString::number(v); })
{
    m_slider->setRange(minimum, maximum);
    m_slider->setSingleStep(step);
    m_slider->setPageStep(step * 4);
    m_slider->setCursor(Qt::PointingHandCursor);
    m_slider->setMinimumHeight(26);
    m_value->setFixedWidth(52);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_slider, 1);
    row->addWidget(m_value);
    setFocusProxy(m_slider);

    connect(m_slider, &QSlider::valueChanged, this, [this, step](int raw) {
        // The handle snaps to whole steps.
        const int snapped = m_slider->minimum()
            + ((raw - m_slider->minimum() + step / 2) / step) * step;
        // Setting the snapped value runs this handler again, and that inner call does the
        // reporting. From 0 with step 5, a raw 7 becomes 5 and a raw 8 becomes 10.
        if (snapped != raw) {
            m_slider->setValue(snapped);
            return;
        }
        showValue(raw);
        Q_EMIT moved(raw);
        // During a drag the commit waits for sliderReleased; a key press has no release, so it
        // commits here.
        if (!m_slider->isSliderDown())
            Q_EMIT committed(raw);
    });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { Q_EMIT committed(m_slider->value()); });
    showValue(m_slider->value());
}

void SliderRow::setValue(int value)
{
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(value);
    // Reads the value back because the slider clamps it to its range. Snapping is skipped here,
    // since the signal is blocked.
    showValue(m_slider->value());
}

int SliderRow::value() const { return m_slider->value(); }

void SliderRow::setFormatter(std::function<QString(int)> format)
{
    m_format = std::move(format);
    // Runs the new formatter at once, so it must be callable already.
    showValue(m_slider->value());
}

QString SliderRow::valueText() const { return m_value->text(); }

void SliderRow::showValue(int value)
{
    m_value->setText(m_format(value));
    m_slider->setToolTip(m_format(value));
}

} // namespace orvel
