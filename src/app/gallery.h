// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QMainWindow;
class QWidget;

namespace orvel {

class ThemeManager;

// What a page builder gets: the window the page will sit in (overlays attach to it) and a way
// to act once the window is shown and laid out, e.g. to open a sheet over the page.
class GalleryStage {
public:
    explicit GalleryStage(QMainWindow* window) : m_window(window) {}
    [[nodiscard]] QMainWindow* window() const { return m_window; }
    [[nodiscard]] bool wide() const;
    void afterShown(std::function<void()> step) { m_steps.append(std::move(step)); }
    void runSteps();

private:
    QMainWindow* m_window;
    QList<std::function<void()>> m_steps;
};

// Builds a page from fixture data, with no network.
using GalleryBuilder = std::function<QWidget*(GalleryStage& stage)>;

// Every page rendered in the light and the dark theme at a narrow and a wide size, written as
// OUTDIR/<page>-<light|dark>-<narrow|wide>.png. Screens add their own pages with addPage.
class Gallery {
public:
    static constexpr QSize narrowSize{420, 860};
    static constexpr QSize wideSize{1280, 800};

    Gallery();

    void addPage(const QString& name, GalleryBuilder build);
    [[nodiscard]] QStringList pageNames() const;

    // Returns the files written; an empty list when the folder cannot be made or written.
    // With a prefix, only the pages whose names start with it.
    QStringList render(const QString& outDir, ThemeManager& themes, const QString& prefix = {}) const;

private:
    struct Page {
        QString name;
        GalleryBuilder build;
    };
    QList<Page> m_pages;
};

// Adds the pages of the kit and the shared marks.
void addKitPages(Gallery& gallery);

} // namespace orvel
