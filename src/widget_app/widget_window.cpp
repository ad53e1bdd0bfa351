// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "widget_app/widget_window.h"

#include "platform/xdg_integration.h"
#include "widget_app/desktop_widget.h"
#include "widget_app/x11_workspaces.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDebug>
#include <QMouseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QSettings>
#include <QSizeGrip>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace orvel {

namespace {

// Holds the task view in a frameless window, keeps its geometry and two placement choices in an
// INI file, and offers those choices in a context menu. The constructor reads the settings and
// applyFlags() turns them into window flags; the workspace request needs a visible native window,
// so showEvent() queues it. Autostart is not among the settings: the presence of one desktop entry
// file is the state itself, which setWidgetAutostart() writes or removes.
QString autostartPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/orvel-widget.desktop");
}

} // namespace

WidgetWindow::WidgetWindow(SharedStore& store, QString settingsFile, QWidget* parent)
    : QWidget(parent)
    , m_view(new DesktopWidgetView(store, this))
    , m_settingsFile(std::move(settingsFile))
{
    setWindowTitle(QStringLiteral("orvel widget"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The grip sits over the card's lower right corner rather than below it.
    m_grip = new QSizeGrip(this);
    m_grip->setFixedSize(14, 14);
    setMinimumSize(220, 180);
    // Dragging the card's background or title moves the window; its controls only click.
    m_view->onStartMove = [this] {
        // There is no window handle until the native window has been created.
        if (windowHandle())
            windowHandle()->startSystemMove();
    };

    QSettings settings(m_settingsFile, QSettings::IniFormat);
    m_below = settings.value(QStringLiteral("below"), true).toBool();
    m_allWorkspaces = settings.value(QStringLiteral("all_workspaces"), true).toBool();
    const QRect geometry = settings.value(QStringLiteral("geometry")).toRect();
    // A missing value gives a null rectangle, which is not valid, so a first run takes the view's
    // 320 by 260.
    if (geometry.isValid())
        setGeometry(geometry);
    else
        resize(m_view->sizeHint());
    applyFlags();
}

void WidgetWindow::applyFlags()
{
    // Built from nothing each time, so a choice switched off also loses its flag.
    Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::Window;
    if (m_below)
        flags |= Qt::WindowStaysOnBottomHint;
    // A tool window stays out of the task bar; the window manager's sticky state, asked for
    // once the window shows, puts it on every workspace.
    if (m_allWorkspaces)
        flags |= Qt::Tool;
    // setWindowFlags() hides a visible window, so the state is read first and the window shown
    // again afterwards.
    const bool shown = isVisible();
    setWindowFlags(flags);
    if (shown)
        show();
    applyWorkspaces();
}

void WidgetWindow::applyWorkspaces()
{
    if (windowHandle() && windowHandle()->isVisible())
        setOnEveryWorkspace(windowHandle(), m_allWorkspaces);
}

void WidgetWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After the window maps, so that the window manager hears the request.
    QTimer::singleShot(0, this, &WidgetWindow::applyWorkspaces);
}

void WidgetWindow::saveState() const
{
    QSettings settings(m_settingsFile, QSettings::IniFormat);
    // Taken without any window frame, which is what setGeometry() in the constructor expects.
    settings.setValue(QStringLiteral("geometry"), geometry());
    settings.setValue(QStringLiteral("below"), m_below);
    settings.setValue(QStringLiteral("all_workspaces"), m_allWorkspaces);
}

void WidgetWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grip is in no layout, so it is placed by hand: at 320 by 260 it goes to 300, 240.
    // Raising it keeps the view from covering it.
    m_grip->move(width() - m_grip->width() - 6, height() - m_grip->height() - 6);
    m_grip->raise();
}

void WidgetWindow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* below = menu.addAction(QStringLiteral("Keep below other windows"));
    below->setCheckable(true);
    below->setChecked(m_below);
    QAction* sticky = menu.addAction(QStringLiteral("Show on every workspace"));
    sticky->setCheckable(true);
    sticky->setChecked(m_allWorkspaces);
    // Hidden, not left out, so the comparisons below still have valid actions; the stored choices
    // stay as they are.
    if (!windowStackingHints(QGuiApplication::platformName())) {
        below->setVisible(false);
        sticky->setVisible(false);
    }
    QAction* autostart = menu.addAction(QStringLiteral("Start with the desktop"));
    autostart->setCheckable(true);
    autostart->setChecked(widgetAutostartOn());
    menu.addSeparator();
    QAction* close = menu.addAction(QStringLiteral("Close the widget"));
    // Blocks until the menu closes. A chosen checkable action has already flipped, so isChecked()
    // gives the new value; a dismissed menu returns null and matches no branch.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == below) {
        m_below = below->isChecked();
        applyFlags();
    } else if (chosen == sticky) {
        m_allWorkspaces = sticky->isChecked();
        applyFlags();
    } else if (chosen == autostart) {
        // A failure is only logged; the next menu looks at the file again and so shows the real
        // state.
        if (const auto error = setWidgetAutostart(autostart->isChecked(), QCoreApplication::applicationFilePath()))
            qWarning().noquote() << QStringLiteral("Widget autostart unchanged: ") + *error;
    } else if (chosen == close) {
        QApplication::quit();
    }
    saveState();
}

bool windowStackingHints(const QString& platformName)
{
    // "xcb" is Qt's X11 platform; on others, such as Wayland, the menu hides both placement
    // entries.
    return platformName == QLatin1String("xcb");
}

bool widgetAutostartOn()
{
    return QFileInfo::exists(autostartPath());
}

// Returns nothing on success and a message on failure. Switching off when no entry exists counts
// as success.
std::optional<QString> setWidgetAutostart(bool on, const QString& program)
{
    const QString path = autostartPath();
    if (!on) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return QStringLiteral("cannot remove %1").arg(path);
        return std::nullopt;
    }
    const std::optional<QString> exec = xdg::execLine({program});
    if (!exec)
        return QStringLiteral("the program path cannot be written into a desktop entry");
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create the folder of %1").arg(path);
    // QSaveFile writes to a temporary file and replaces the entry on commit(), so a failure keeps
    // the old one. Write errors also surface in commit(), which is why write() goes unchecked.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1").arg(path);
    file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=orvel widget\n"
                              "Comment=Your open tasks on the desktop\nExec=%1\nIcon=orvel\nTerminal=false\n"
                              "X-GNOME-Autostart-enabled=true\n")
                   .arg(*exec)
                   .toUtf8());
    if (!file.commit())
        return QStringLiteral("cannot write %1").arg(path);
    return std::nullopt;
}

} // namespace orvel
