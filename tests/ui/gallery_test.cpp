// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "app/gallery.h"
#include "theme/app_palette.h"
#include "theme/system_colour_scheme.h"
#include "theme/theme_manager.h"
#include "theme/motion.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Renders a gallery to PNG files in a temporary folder, reads them back and compares names, sizes
// and one background pixel with the theme. A second test gives a folder that cannot be made and
// expects an empty list of files. In both, the colour scheme is declared before the ThemeManager
// that points to it, so it is destroyed after it.
TEST(Gallery, RendersEveryPageInBothThemesAtBothSizes)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    FixedColourScheme desktop;
    ThemeManager themes(&desktop);
    Gallery gallery;
    gallery.addPage(QStringLiteral("probe"), [](GalleryStage&) { return new QLabel(QStringLiteral("probe")); });

    const QStringList files = gallery.render(out.path(), themes);
    // Two themes times two sizes make four files a page.
    EXPECT_EQ(files.size(), gallery.pageNames().size() * 4);
    EXPECT_TRUE(motion::enabled()) << "rendering puts motion back as it found it";

    const struct {
        const char* file;
        QSize size;
        QColor background;
    } cases[] = {
        {"probe-light-narrow.png", Gallery::narrowSize, AppPalette::light().background},
        {"probe-light-wide.png", Gallery::wideSize, AppPalette::light().background},
        {"probe-dark-narrow.png", Gallery::narrowSize, AppPalette::dark().background},
        {"probe-dark-wide.png", Gallery::wideSize, AppPalette::dark().background},
    };
    for (const auto& c : cases) {
        const QString path = out.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(files.contains(path)) << c.file;
        const QImage image(path);
        EXPECT_EQ(image.size(), c.size) << c.file;
        // A pixel near the bottom right corner lies clear of the probe's short text, so it shows
        // the plain background.
        EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), c.background) << c.file;
    }
    for (const QString& name : gallery.pageNames())
        EXPECT_TRUE(QFileInfo::exists(out.filePath(name + QStringLiteral("-dark-wide.png")))) << name.toStdString();
}

TEST(Gallery, AnUnwritableFolderWritesNothing)
{
    FixedColourScheme desktop;
    ThemeManager themes(&desktop);
    Gallery gallery;
    // Linux lets nobody, not even root, create folders under /proc.
    EXPECT_TRUE(gallery.render(QStringLiteral("/proc/orvel-gallery"), themes).isEmpty());
}

} // namespace
} // namespace orvel
