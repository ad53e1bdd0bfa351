// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QPainter;

namespace orvel {

// The mark: an orbit ring with its moon on a teal tile. The asset file is drawn by this code.
void paintBrandMark(QPainter& painter, const QRectF& square);
[[nodiscard]] QImage renderBrandMark(int edge);

// The asset image as embedded in the resources (a null image when missing).
[[nodiscard]] QImage brandMarkAsset();

// The mark image, the word "orvel" and the ending of the service's web address, in a row as
// wide as its content. size is the word's pixel size.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(double size = 26, QWidget* parent = nullptr);

    [[nodiscard]] static QString suffix() { return QStringLiteral(".app"); }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QFont wordFont() const;
    [[nodiscard]] QFont suffixFont() const;

    double m_size;
};

} // namespace orvel
