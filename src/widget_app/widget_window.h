// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QSizeGrip;

namespace orvel {

class DesktopWidgetView;
class SharedStore;

// The frameless desktop window around the widget's face. It remembers its place and size,
// can stay below other windows and on every workspace, and offers starting with the desktop;
// all of that from its context menu. Dragging the card's background or title moves it, the
// corner grip resizes it.
class WidgetWindow : public QWidget {
public:
    WidgetWindow(SharedStore& store, QString settingsFile, QWidget* parent = nullptr);

    [[nodiscard]] DesktopWidgetView& view() { return *m_view; }

    // Saves the place and size and the choices.
    void saveState() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyFlags();
    void applyWorkspaces();

    DesktopWidgetView* m_view;
    QSizeGrip* m_grip = nullptr;
    QString m_settingsFile;
    bool m_below = true;
    bool m_allWorkspaces = true;
};

// Whether the platform lets a window ask to stay below others and on every workspace: X11
// window managers do; Wayland compositors and the offscreen platform do not, so the widget's
// menu leaves those entries out there.
[[nodiscard]] bool windowStackingHints(const QString& platformName);

// The autostart entry that starts the widget with the desktop, written or removed.
// Returns why it failed, if it did.
[[nodiscard]] std::optional<QString> setWidgetAutostart(bool on, const QString& program);
[[nodiscard]] bool widgetAutostartOn();

} // namespace orvel
