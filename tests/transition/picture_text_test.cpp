// Captions drawn through Qt: the Windows families and their stand-ins, sizes as on a Windows
// screen, colour and styles, and the transparent background.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>

#include <algorithm>
#include <cstdlib>

#include "control_fixture.h"
#include "picture_files.h"
#include "platform/font_substitutes.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_text_renderer.h"

namespace transition {
namespace {

using namespace testing;

QString resolvedFamily(const std::string& family, int points = 12) {
    platform::FontSpec spec;
    spec.family = family;
    spec.sizePoints = points;
    return QFontInfo(platform::qtFont(spec)).family();
}

TEST(PictureTextTest, WindowsFamiliesResolveToTheirInstalledFaces) {
    ensureQtApplication();
    // fonts-wine's face under its own name, so the default caption font matches exactly.
    EXPECT_EQ(resolvedFamily("MS Sans Serif", 8), "MS Sans Serif");
    EXPECT_EQ(resolvedFamily("ms sans serif", 8), "MS Sans Serif");
    // Its one bitmap size serves 8 points; larger captions take a scalable stand-in.
    const QString large = resolvedFamily("MS Sans Serif", 14);
    EXPECT_TRUE(large == "Liberation Sans" || large == "Arimo") << large.toStdString();
    struct Case {
        const char* family;
        std::vector<QString> faces;
    };
    for (const Case& c :
         {Case{"Arial", {"Liberation Sans", "Arimo"}},
          Case{"Times New Roman", {"Liberation Serif", "Tinos"}},
          Case{"Courier New", {"Liberation Mono", "Cousine"}},
          Case{"Comic Sans MS", {"Comic Neue"}}, Case{"Verdana", {"DejaVu Sans"}}}) {
        const QString got = resolvedFamily(c.family);
        EXPECT_NE(std::find(c.faces.begin(), c.faces.end(), got), c.faces.end())
            << c.family << " became " << got.toStdString();
    }
}

// A misspelt stand-in would silently fall back to Qt's default face.
TEST(PictureTextTest, EveryFamilyOfTheTableHasAnInstalledStandIn) {
    ensureQtApplication();
    platform::registerWindowsFonts();
    for (const platform::FontSubstitution& entry : platform::fontSubstitutions()) {
        bool installed = false;
        for (std::string_view face : entry.substitutes) {
            installed =
                installed || QFontDatabase::hasFamily(QString::fromUtf8(face.data(), face.size()));
        }
        EXPECT_TRUE(installed) << entry.family;
    }
    EXPECT_FALSE(platform::fontSubstitutes("ARIAL").empty());
    EXPECT_TRUE(platform::fontSubstitutes("DejaVu Sans").empty());
}

TEST(PictureTextTest, TextIsUtf8WhenValidElseWindowsAnsi) {
    EXPECT_EQ(platform::decodeText("caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_EQ(platform::decodeText("caf\xe9 \x80"), QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"));
    EXPECT_EQ(platform::decodeText(std::string_view("a\0b", 3)).size(), 3);
}

// Sizes count at 96 dpi: 8 points is an 11-pixel em, and a larger size measures larger.
TEST(PictureTextTest, MeasuresGrowWithTheSize) {
    ensureQtApplication();
    platform::QtTextRenderer text;
    platform::FontSpec small{"Arial", 8};
    platform::FontSpec large{"Arial", 24};
    const platform::TextExtent a = text.measureText(small, "Caption");
    const platform::TextExtent b = text.measureText(large, "Caption");
    EXPECT_GE(a.height, 11);
    EXPECT_LE(a.height, 16);
    EXPECT_NEAR(double(b.width) / a.width, 3.0, 0.5);
    EXPECT_EQ(text.measureText(small, "").width, 0);
}

// Rows of the box in which at least `share` of the pixels carry the text colour (red).
std::vector<int> redRows(const raster::Bitmap& b, int x0, int x1, int y0, int y1, double share) {
    std::vector<int> rows;
    for (int y = y0; y < y1; ++y) {
        int red = 0;
        for (int x = x0; x < x1; ++x) {
            const raster::ColorRef c = b.pixelColor(x, y);
            if (raster::redOf(c) > 200 && raster::greenOf(c) < 80)
                ++red;
        }
        if (red >= share * (x1 - x0))
            rows.push_back(y);
    }
    return rows;
}

TEST(PictureTextTest, CaptionIsDrawnInItsColourOnATransparentBackground) {
    ensureQtApplication();
    platform::QtTextRenderer renderer;
    for (auto [underline, strikeOut] :
         {std::pair{false, false}, std::pair{true, false}, std::pair{false, true}}) {
        TVantuscreen control;
        control.setAutoSize(false);
        control.setBounds(0, 0, 300, 120);
        control.setColor(0xffffff);
        control.setTextRenderer(&renderer);
        TFont font;
        font.name = "Arial";
        font.size = 20;
        font.color = 0x0000ff;  // red
        font.underline = underline;
        font.strikeOut = strikeOut;
        control.setCaptionFont(font);
        control.setCaptionText("Caption");
        control.setCaptionPosition(4);  // y = 10
        raster::Bitmap canvas = solidBitmap(300, 120, 0xffffff);
        control.DrawCaption(canvas);

        const platform::TextExtent extent = renderer.measureText(
            {"Arial", 20, 0x0000ff, false, false, underline, strikeOut}, "Caption");
        const int x0 = (300 - extent.width) / 2, y0 = 10;
        int inside = 0, white = 0, outside = 0;
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < 300; ++x) {
                const raster::ColorRef c = canvas.pixelColor(x, y);
                const bool inBox =
                    x >= x0 - 1 && x < x0 + extent.width + 1 && y >= y0 && y < y0 + extent.height;
                if (c != 0xffffff)
                    (inBox ? inside : outside) += 1;
                if (inBox && c == 0xffffff)
                    ++white;
            }
        }
        EXPECT_GT(inside, 100);
        EXPECT_EQ(outside, 0);
        EXPECT_GT(white, inside);  // the background between the letters stays as it was
        const auto full =
            redRows(canvas, x0 + 2, x0 + extent.width - 2, y0, y0 + extent.height, 0.95);
        if (!underline && !strikeOut) {
            EXPECT_TRUE(full.empty());
        } else {
            ASSERT_FALSE(full.empty());
            // Underline below the middle of the cell, strike-out above the baseline.
            const int middle = y0 + extent.height / 2;
            if (underline) {
                EXPECT_GT(full.front(), middle);
            }
            if (strikeOut) {
                EXPECT_LE(full.front(), middle + 2);
            }
        }
    }
}

// An emoji in a caption comes from the colour emoji face: many hues, though the caption's own
// colour is a grey, where a face without it would draw an empty box or one colour.
TEST(PictureTextTest, EmojiInACaptionAreDrawnInColour) {
    ensureQtApplication();
    platform::QtTextRenderer renderer;
    TVantuscreen control;
    control.setAutoSize(false);
    control.setBounds(0, 0, 240, 80);
    control.setColor(0x000000);
    control.setTextRenderer(&renderer);
    TFont font;
    font.name = "Arial";
    font.size = 24;
    font.color = 0x808080;
    control.setCaptionFont(font);
    // U+1F389, the party popper, which no text face has; U+2614, the umbrella with rain,
    // which DejaVu Sans also has, in one colour.
    const std::string text = "Party \xF0\x9F\x8E\x89 \xE2\x98\x94";
    control.setCaptionText(text);
    control.setCaptionPosition(4);
    raster::Bitmap canvas = solidBitmap(240, 80, 0x000000);
    control.DrawCaption(canvas);

    // Where the umbrella starts: the caption is centred.
    const platform::FontSpec spec{"Arial", 24, 0x808080};
    const int x0 = (240 - renderer.measureText(spec, text).width) / 2;
    const int umbrella = x0 + renderer.measureText(spec, "Party \xF0\x9F\x8E\x89 ").width;
    int coloured = 0, umbrellaColoured = 0;
    bool red = false, yellow = false, blue = false;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 240; ++x) {
            const raster::ColorRef c = canvas.pixelColor(x, y);
            const int r = c & 0xff, g = c >> 8 & 0xff, b = c >> 16 & 0xff;
            if (std::max({r, g, b}) - std::min({r, g, b}) < 40)
                continue;
            ++coloured;
            umbrellaColoured += x >= umbrella ? 1 : 0;
            red = red || (r > 150 && g < 100 && b < 100);
            yellow = yellow || (r > 150 && g > 150 && b < 100);
            blue = blue || (b > 150 && r < 120);
        }
    }
    EXPECT_GT(coloured, 100);
    EXPECT_GT(umbrellaColoured, 50);
    EXPECT_TRUE(red && yellow && blue) << red << yellow << blue;
    if (const char* shots = std::getenv("IMAGESAVER_CAPTION_SHOTS")) {
        QImage(canvas.row(0), canvas.width(), canvas.height(), qsizetype(canvas.stride()),
               QImage::Format_BGR888)
            .save(QString("%1/caption-emoji.png").arg(shots));
    }
}

}  // namespace
}  // namespace transition
