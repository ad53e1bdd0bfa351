// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// The screenshots of the AppStream metainfo are files the gallery writes, at their real size.
#include "app/gallery.h"
#include "app/screen_galleries.h"
#include "app/shell_gallery.h"
#include "theme/theme_manager.h"
#include "widget_app/widget_gallery.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

namespace orvel {
namespace {

// Checks that each screenshot named in the metainfo template is a picture the gallery can write,
// at exactly the size the template states. metainfoScreenshots() reads the XML into a list of
// these records. The test then cuts the base address off each one, splits the file name into page,
// scheme and width, renders that page into a temporary folder and measures the image. Reading
// errors come back through a separate string, which has to be checked before the list is used.
struct Screenshot {
    QString file;
    QSize size;
    bool isDefault = false;
};

// The template is read before the build fills it in, so the placeholder itself stands at the front
// of each address.
const QString kBase = QStringLiteral("@ORVEL_SCREENSHOT_BASE_URL@/");

// The error string is written only on failure, so the caller has to pass an empty one. After an
// XML error the list still holds the screenshots read up to that point.
QList<Screenshot> metainfoScreenshots(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    QList<Screenshot> shots;
    // This outlives one pass of the loop because the type is an attribute of the screenshot
    // element, while the record is made at the image element inside it. Each new screenshot
    // element sets it again, so the mark does not carry over to the next one.
    bool isDefault = false;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("screenshot")) {
            isDefault = xml.attributes().value(QLatin1String("type")) == QLatin1String("default");
        } else if (xml.name() == QLatin1String("image")) {
            Screenshot shot;
            // A missing or malformed number becomes 0, and the size check in the test then fails.
            shot.size = QSize(xml.attributes().value(QLatin1String("width")).toInt(),
                              xml.attributes().value(QLatin1String("height")).toInt());
            shot.isDefault = isDefault;
            // This moves the reader on to the closing tag, where there are no attributes any more,
            // so the width and height have to be read first.
            shot.file = xml.readElementText();
            shots.append(shot);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return shots;
}

TEST(MetainfoScreenshots, NameGalleryFilesOfTheSizeTheyClaim)
{
    QString error;
    const QList<Screenshot> shots = metainfoScreenshots(QStringLiteral(ORVEL_METAINFO_TEMPLATE), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_FALSE(shots.isEmpty());
    EXPECT_EQ(std::count_if(shots.begin(), shots.end(), [](const Screenshot& shot) { return shot.isDefault; }), 1);

    Gallery gallery;
    addShellPages(gallery);
    addScreenPages(gallery);
    addWidgetPages(gallery);
    const QStringList pages = gallery.pageNames();
    FixedColourScheme desktop;
    ThemeManager themes(&desktop);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());

    // <page>-<light|dark>-<narrow|wide>.png, the names orvel-gallery writes.
    const QRegularExpression name(QStringLiteral("^(.+)-(light|dark)-(narrow|wide)\\.png$"));
    for (const Screenshot& shot : shots) {
        SCOPED_TRACE(shot.file.toStdString());
        ASSERT_TRUE(shot.file.startsWith(kBase)) << "the address must come from the build setting";
        const QString file = shot.file.mid(kBase.size());
        const QRegularExpressionMatch parts = name.match(file);
        ASSERT_TRUE(parts.hasMatch());
        // Checked before rendering, so that a misspelt page is reported by its name and not as a
        // missing picture.
        ASSERT_TRUE(pages.contains(parts.captured(1))) << "no gallery page " << parts.captured(1).toStdString();

        // Rendering a page can write several files. Only the one the template names is opened, and
        // the folder goes away at the end of the test.
        ASSERT_FALSE(gallery.render(out.path(), themes, parts.captured(1)).isEmpty());
        const QImage image(out.filePath(file));
        ASSERT_FALSE(image.isNull()) << "the gallery wrote no " << file.toStdString();
        EXPECT_EQ(image.size(), shot.size);
    }
}

} // namespace
} // namespace orvel
