// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;
class QHBoxLayout;

namespace orvel {

class IconButton;
class TextLabel;

// The bar at the top of a page: an optional back control, the title at the start with an
// optional line under it, and actions at the trailing end. It lies flat until content
// scrolls beneath it, then casts a light shadow.
class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    [[nodiscard]] QString title() const;
    void setSubtitle(const QString& subtitle);
    void setBackVisible(bool visible);
    [[nodiscard]] IconButton* backButton() const { return m_back; }
    // A widget at the trailing end, after those added before.
    void addAction(QWidget* action);
    // A widget before the title, such as the menu button that opens a drawer.
    void setLeading(QWidget* leading);

    void setElevated(bool elevated);
    [[nodiscard]] bool isElevated() const { return m_elevated; }
    // Elevates the bar whenever area is scrolled away from its top.
    void watch(QAbstractScrollArea* area);

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeShadow();

    QHBoxLayout* m_row;
    IconButton* m_back;
    TextLabel* m_title;
    TextLabel* m_subtitle;
    QPointer<QWidget> m_shadow;
    bool m_elevated = false;
};

} // namespace orvel
