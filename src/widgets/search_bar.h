// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QWidget>

class QLineEdit;

namespace orvel {

class FieldFrame;
class IconButton;
class TextLabel;

// The search line over a list: a field, the number of matches and a close button. Esc or the
// button closes it; whoever owns the list restores it on closed().
class SearchBar : public QWidget {
    Q_OBJECT
public:
    explicit SearchBar(QWidget* parent = nullptr);

    // Shows the bar and puts the keyboard in it, the earlier query selected.
    void open();
    // Clears and hides the bar, then reports closed().
    void close();
    [[nodiscard]] bool isOpen() const { return m_open; }

    [[nodiscard]] QString query() const;
    void setQuery(const QString& query);
    // "3 matches", "1 match", "No matches"; nothing while the query is empty.
    void setMatchCount(qsizetype matches);
    [[nodiscard]] QString countText() const;
    [[nodiscard]] QLineEdit* editor() const { return m_edit; }

Q_SIGNALS:
    void queryChanged(const QString& query);
    // Enter in the field: go to the first match.
    void activated();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FieldFrame* m_frame;
    QLineEdit* m_edit;
    TextLabel* m_count;
    IconButton* m_close;
    bool m_open = false;
};

// The words of a match count: "1 match", "12 matches", "No matches".
[[nodiscard]] QString matchCountText(qsizetype matches);

} // namespace orvel
