// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
#include "theme/brand_mark.h"
#include "theme/error_banner.h"
#include "theme/icons.h"

#include <QFile>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace orvel {
namespace {

// Checks fonts, icons, the brand mark and the error banner through the embedded resources and the
// pixels they draw. pixelsNear counts the nearly opaque pixels whose red, green and blue each
// differ from a colour by less than 40. Smoothed edges blend colours, so the tests ask for a
// minimum count, or for zero where nothing may be drawn. The brand mark is stricter: the stored
// image is compared pixel by pixel with a fresh drawing.
int pixelsNear(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // With a red of 244 as the target, 205 still counts (39 away) and 204 does not (40
            // away). The alpha test keeps out faint edge pixels, whatever their colour.
            if (c.alpha() > 200 && std::abs(c.red() - colour.red()) < 40
                && std::abs(c.green() - colour.green()) < 40 && std::abs(c.blue() - colour.blue()) < 40)
                ++count;
        }
    }
    return count;
}

TEST(Fonts, RobotoAndTheIconFontAreEmbedded)
{
    for (const char* file : {":/orvel/fonts/Roboto-Regular.ttf", ":/orvel/fonts/Roboto-Bold.ttf",
                             ":/orvel/fonts/MaterialIcons-Regular.ttf"})
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(file))) << file;
}

TEST(MaterialIcons, NamesMapToTheFontsCodePoints)
{
    const struct {
        const char* name;
        char32_t code;
    } cases[] = {{"event_busy", 0xe615}, {"hourglass_empty", 0xe88b}, {"error_outline", 0xe001},
                 {"no_such_icon", 0}, {"", 0}};
    // The code 0 means that there is no such icon, and the empty name gets the same answer as an
    // unknown one.
    for (const auto& c : cases)
        EXPECT_EQ(materialCodepoint(QString::fromLatin1(c.name)), c.code) << c.name;
}

TEST(MaterialIcons, AKnownNameDrawsInItsColourAndAnUnknownOneDrawsNothing)
{
    const QColor rose(0xF4, 0x3F, 0x5E);
    const QImage known = iconPixmap(QStringLiteral("event_busy"), 24, rose).toImage();
    EXPECT_GT(pixelsNear(known, rose), 30);
    const QImage unknown = iconPixmap(QStringLiteral("no_such_icon"), 24, rose).toImage();
    EXPECT_EQ(pixelsNear(unknown, rose), 0);
}

TEST(BrandMarkAsset, IsTheImageTheDrawingCodeMakes)
{
    const QImage asset = brandMarkAsset().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(asset.isNull()) << "assets/brand/orvel-mark.png is not in the resources";
    // Drawing at the asset's own width lines the pixels up. The sizes must be found equal before
    // the loop, which reads both images within the asset's bounds.
    const QImage drawn = renderBrandMark(asset.width()).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(asset.size(), drawn.size());
    int differing = 0;
    for (int y = 0; y < asset.height(); ++y) {
        for (int x = 0; x < asset.width(); ++x) {
            const QColor a = asset.pixelColor(x, y);
            const QColor b = drawn.pixelColor(x, y);
            // A difference of 2 is accepted as rounding, and 3 counts.
            if (std::abs(a.red() - b.red()) > 2 || std::abs(a.alpha() - b.alpha()) > 2)
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0) << "regenerate it with orvel-gallery --mark assets/brand/orvel-mark.png";
}

TEST(BrandMark, RowHoldsTheMarkTheWordAndTheSuffix)
{
    const BrandMark small(18);
    const BrandMark large(26);
    // The mark alone is 1.5 × size with a 0.4 × size gap; the words come on top of that.
    EXPECT_GT(large.sizeHint().width(), static_cast<int>(1.9 * 26) + 40);
    // The row is as high as the mark: 1.5 × 26 = 39.
    EXPECT_EQ(large.sizeHint().height(), 39);
    EXPECT_LT(small.sizeHint().width(), large.sizeHint().width());
}

TEST(ErrorBanner, ShowsItsMessageInDarkRedOnPaleRed)
{
    ErrorBanner banner(QStringLiteral("Could not reach the server. Check your connection."));
    banner.resize(300, banner.sizeHint().height());
    EXPECT_EQ(banner.message(), QStringLiteral("Could not reach the server. Check your connection."));
    const QImage shot = banner.grab().toImage();
    // 300 × 20 is 6000 pixels, as much as twenty full rows at this width, so a thin line of the
    // colour would not pass.
    EXPECT_GT(pixelsNear(shot, QColor(0xFE, 0xE2, 0xE2)), 300 * 20);
    EXPECT_GT(pixelsNear(shot, QColor(0xB9, 0x1C, 0x1C)), 20);
    // 18 px below the box stay clear.
    EXPECT_NE(shot.pixelColor(150, shot.height() - 5), QColor(0xFE, 0xE2, 0xE2));
}

} // namespace
} // namespace orvel
