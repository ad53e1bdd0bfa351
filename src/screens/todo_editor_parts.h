// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include "widgets/group_tree.h"

#include "models/category.h"
#include "ui/pressable.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

#include <cstdint>
#include <optional>

class QMenu;

namespace orvel {

class IconButton;

// The editor's group drop-down: a field-like button showing the chosen group's dot and path
// label, which opens a menu of "No group" and the offered groups.
class GroupDropDown : public Pressable {
    Q_OBJECT
public:
    explicit GroupDropDown(QWidget* parent = nullptr);

    // The groups offered after "No group", and the chosen one (none for "No group"). A chosen
    // group missing from the list shows fallbackName, as a group the user cannot see does.
    void setChoices(const QList<GroupPlace>& groups, std::optional<std::int64_t> chosen,
                    const QString& fallbackName = {}, QColor fallbackColour = {});
    [[nodiscard]] std::optional<std::int64_t> chosen() const { return m_chosen; }
    [[nodiscard]] QString label() const;
    // The open menu, while it is shown.
    [[nodiscard]] QMenu* menu() const;
    void openMenu();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Only when the user picks an entry.
    void picked(std::optional<std::int64_t> id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QColor dotColour() const;

    QList<GroupPlace> m_groups;
    std::optional<std::int64_t> m_chosen;
    QString m_fallbackName;
    QColor m_fallbackColour;
    QPointer<QMenu> m_menu;
};

// One reminder of the editor: alarm icon (crossed out once passed), the label in bold, the
// moment, and a remove button. A click elsewhere on the row, Enter or Space edits it; Delete
// removes it.
class ReminderRow : public Pressable {
    Q_OBJECT
public:
    ReminderRow(const QString& label, const QDateTime& moment, const QDateTime& now, QWidget* parent = nullptr);

    [[nodiscard]] bool passed() const { return m_passed; }
    [[nodiscard]] QString label() const { return m_label; }
    [[nodiscard]] QString momentText() const { return m_momentText; }
    [[nodiscard]] IconButton* removeButton() const { return m_remove; }

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void removeRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_label;
    QString m_momentText;
    bool m_passed;
    IconButton* m_remove;
};

} // namespace orvel
