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

// The bar above a pushed page: a back control, the title at the start, room for actions at
// the end. It lies flat on the surface colour and lifts with a faint shadow once the content
// below it is scrolled.
class TopBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 56;

    explicit TopBar(const QString& title = {}, QWidget* parent = nullptr);

    [[nodiscard]] IconButton* backButton() const { return m_back; }
    void setTitle(const QString& title);
    // Actions go to the end of the bar.
    void addAction(QWidget* action);
    // Lifts the bar while area is scrolled away from its top.
    void followScroll(QAbstractScrollArea* area);
    [[nodiscard]] bool isLifted() const { return m_lifted; }

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setLifted(bool lifted);

    IconButton* m_back;
    TextLabel* m_title;
    QHBoxLayout* m_row;
    bool m_lifted = false;
};

} // namespace orvel
