// Shapes, lines and fills played from WMF and EMF files, checked at a few pixels.
#include <functional>
#include <string>

#include "picture/metafile_checks.h"

namespace {

using namespace metafiletest;

// Both formats draw on a 100 x 100 picture where one logical unit is one pixel.
WmfWriter wmf100() { return WmfWriter::placeable(0, 0, 100, 100, 96); }
// The frame is 2646 hundredths of a millimetre square; on the writer's default reference device of
// 960 pixels over 254 mm that is 26.46 × 960 / 254 ≈ 100 pixels, so both formats play to the same
// 100 x 100 grid.
EmfWriter emf100() { return EmfWriter(2646, 2646); }

// The colour expected at (x, y), or anywhere within `radius` pixels of it (for lines, whose
// pixel may fall on either side of an edge after scaling).
struct Probe {
    int x, y;
    std::uint32_t color;
    // Zero checks the single pixel; a positive radius instead counts the colour in the square from
    // x − radius to x + radius + 1, so (10, 50) with radius 1 looks at columns 9 to 11 and rows 49
    // to 51.
    int radius = 0;
};

// A null wmf or emf function skips that format in the test; the probes are checked against every
// format that is drawn.
struct ShapeCase {
    std::string name;
    std::function<void(WmfWriter&)> wmf;
    std::function<void(EmfWriter&)> emf;
    std::vector<Probe> probes;
};

// The same drawing in both formats.
template <typename Draw>
ShapeCase both(std::string name, Draw draw, std::vector<Probe> probes) {
    // Each lambda holds its own copy of the generic `draw`, which is instantiated once for
    // WmfWriter and once for EmfWriter.
    return {std::move(name), [draw](WmfWriter& w) { draw(w); }, [draw](EmfWriter& w) { draw(w); },
            std::move(probes)};
}

std::vector<ShapeCase> shapeCases() {
    using Points = std::vector<std::pair<int, int>>;
    const Points triangle{{10, 90}, {50, 10}, {90, 90}};
    // An outer square with a square hole; the alternate-fill case leaves the hole (50, 50) empty
    // while the winding case fills it.
    const std::vector<Points> nested{{{10, 10}, {90, 10}, {90, 90}, {10, 90}},
                                     {{30, 30}, {70, 30}, {70, 70}, {30, 70}}};
    // In the pie and chord cases, the radials through (90, 50) and (50, 10) cut the ellipse along
    // the line y = x − 40: (80, 25) lies on the corner side of it and (60, 35) on the centre side,
    // so swapping the two points swaps which probes are red.
    return {
        both("rectangle", [](auto& w) { solidFill(w, kRed).rectangle(10, 10, 60, 40); },
             {{30, 25, kRed}, {11, 11, kRed}, {58, 38, kRed}, {80, 80, kBackground},
              {5, 5, kBackground}, {62, 25, kBackground}, {30, 42, kBackground}}),
        both("ellipse is filled", [](auto& w) { solidFill(w, kRed).ellipse(10, 10, 90, 90); },
             {{50, 50, kRed}, {50, 13, kRed}, {13, 50, kRed}, {30, 30, kRed},
              {12, 12, kBackground}, {88, 88, kBackground}}),
        both("round rectangle",
             [](auto& w) { solidFill(w, kRed).roundRect(10, 10, 90, 90, 40, 40); },
             {{50, 50, kRed}, {50, 11, kRed}, {11, 50, kRed}, {11, 11, kBackground},
              {88, 88, kBackground}}),
        both("pie from 0 to 90 degrees",
             [](auto& w) { solidFill(w, kRed).pie(10, 10, 90, 90, 90, 50, 50, 10); },
             {{70, 30, kRed}, {55, 45, kRed}, {30, 30, kBackground}, {30, 70, kBackground},
              {70, 70, kBackground}}),
        both("chord cut by its line",
             [](auto& w) { solidFill(w, kRed).chord(10, 10, 90, 90, 90, 50, 50, 10); },
             {{80, 25, kRed}, {60, 35, kBackground}, {30, 70, kBackground}}),
        both("chord the other way round",
             [](auto& w) { solidFill(w, kRed).chord(10, 10, 90, 90, 50, 10, 90, 50); },
             {{80, 25, kBackground}, {60, 35, kRed}, {30, 70, kRed}}),
        both("polygon", [triangle](auto& w) { solidFill(w, kRed).polygon(triangle); },
             {{50, 60, kRed}, {50, 15, kRed}, {15, 20, kBackground}, {85, 20, kBackground}}),
        both("poly-polygon, alternate fill",
             [nested](auto& w) { solidFill(w, kRed).polyPolygon(nested); },
             {{20, 20, kRed}, {50, 50, kBackground}, {95, 95, kBackground}}),
        both("poly-polygon, winding fill",
             [nested](auto& w) { solidFill(w, kRed).setPolyFillMode(2).polyPolygon(nested); },
             {{20, 20, kRed}, {50, 50, kRed}, {95, 95, kBackground}}),
        {"EMF 16-bit polygon and poly-polygon", nullptr,
         [triangle, nested](EmfWriter& w) {
             // The 16-bit point variant of the same triangle, which only the EMF writer offers.
             solidFill(w, kRed).polygon(triangle, true);
             // A second brush in slot 2 paints the inner square blue over the red triangle, so
             // (50, 50) checks that the later record wins.
             w.createBrush(2, 0, kBlue).selectObject(2).polyPolygon({nested[1]}, true);
         },
         {{50, 80, kRed}, {50, 50, kBlue}, {15, 20, kBackground}}},
        {"null brush leaves the inside", [](WmfWriter& w) {
             // Objects take slots in creation order here, so the brush is selected as 0 and the
             // pen as 1.
             w.createBrush(1, 0).selectObject(0).createPen(0, 0, kBlue).selectObject(1)
                 .rectangle(10, 10, 90, 90);
         },
         [](EmfWriter& w) {
             // A stock object is selected by its handle value and the pen goes into slot 1; the
             // outline probes carry radius 1 because the edge pixel may land either side of 10 or
             // 89.
             w.selectObject(0x80000005u).createPen(1, 0, 0, kBlue).selectObject(1)
                 .rectangle(10, 10, 90, 90);
         },
         {{50, 50, kBackground}, {10, 50, kBlue, 1}, {50, 10, kBlue, 1}, {89, 50, kBlue, 1}}},
        both("hatched brush, transparent background",
             [](auto& w) {
                 // The hatch check below requires every pixel to be red or background, so the gaps
                 // between hatch lines must show what was already there.
                 w.setBkMode(1);
                 // `if constexpr` keeps the other writer's branch from being instantiated, since
                 // the two createBrush calls take different argument lists.
                 if constexpr (std::is_same_v<std::decay_t<decltype(w)>, WmfWriter>)
                     w.createBrush(2, kRed, 4).selectObject(0).createPen(5, 0, 0).selectObject(1);
                 else
                     w.createBrush(1, 2, kRed, 4).selectObject(1).selectObject(0x80000008u);
                 // The rectangle covers the whole picture; with no probes, only the hatch count
                 // after the probe loop tests this case.
                 w.rectangle(0, 0, 100, 100);
             },
             {}),
    };
}

class ShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTest, DrawsWhereTheRecordsSay) {
    const ShapeCase& c = GetParam();
    // Format 0 is WMF and 1 is EMF; a case lacking a drawing for a format skips that pass only.
    for (int format = 0; format < 2; ++format) {
        Bytes file;
        if (format == 0) {
            if (!c.wmf) continue;
            WmfWriter w = wmf100();
            c.wmf(w);
            file = w.finish();
        } else {
            if (!c.emf) continue;
            EmfWriter w = emf100();
            c.emf(w);
            file = w.finish();
        }
        // Labels any failure below with the format being checked.
        SCOPED_TRACE(format == 0 ? "WMF" : "EMF");
        const picture::MetafileImage image = play(file);
        // A wrong size would make every later pixel lookup meaningless, so the test stops here.
        ASSERT_EQ(image.width, 100);
        ASSERT_EQ(image.height, 100);
        for (const Probe& p : c.probes) {
            if (p.radius == 0) {
                EXPECT_EQ(at(image, p.x, p.y), p.color) << "at " << p.x << "," << p.y;
            } else {
                EXPECT_GT(countColor(image, p.color, p.x - p.radius, p.y - p.radius,
                                     p.x + p.radius + 1, p.y + p.radius + 1), 0)
                    << "near " << p.x << "," << p.y;
            }
        }
        // Only the hatched case is recognised, by its name prefix.
        if (c.name.starts_with("hatched")) {
            // Crossed lines every 8 pixels: both colours, neither dominant.
            const int red = countColor(image, kRed, 0, 0, 100, 100);
            // Out of 10000 pixels, hatch lines every 8 pixels give far more than 1000 red ones but
            // far fewer than half.
            EXPECT_GT(red, 1000);
            EXPECT_LT(red, 5000);
            // Red plus background adding up to every pixel means no blended or other colour was
            // drawn.
            EXPECT_EQ(red + countColor(image, kBackground, 0, 0, 100, 100), 100 * 100);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Metafile, ShapeTest, testing::ValuesIn(shapeCases()),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "poly-polygon, alternate fill" becomes
                             // "poly_polygon__alternate_fill".
                             std::string name;
                             for (char ch : info.param.name)
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(MetafileLines, PensDrawLinesOfTheirWidthAndStyle) {
    // A one-pixel line, a ten-unit line and a dashed line, across the picture.
    WmfWriter w = wmf100();
    // Pen, line and polyline share one writer; the pens go into slots 0, 1 and 2 in creation
    // order, which the selectObject arguments follow.
    w.createPen(0, 0, kBlue).selectObject(0).moveTo(0, 20).lineTo(100, 20);
    // A 10-pixel pen centred on row 50 should reach rows 46 and 54 but not rows 40 or 60.
    w.createPen(0, 10, kRed).selectObject(1).moveTo(10, 50).lineTo(90, 50);
    w.createPen(1, 0, kGreen).selectObject(2).polyline({{0, 80}, {100, 80}});
    const picture::MetafileImage image = play(w.finish());

    // At least 95 of the 100 columns must be blue in rows 19 to 21, allowing for a one-pixel shift
    // after scaling.
    EXPECT_GE(countColor(image, kBlue, 0, 19, 100, 22), 95);
    EXPECT_EQ(countColor(image, kBlue, 0, 23, 100, 100), 0);

    EXPECT_EQ(at(image, 50, 46), kRed);
    EXPECT_EQ(at(image, 50, 54), kRed);
    EXPECT_EQ(at(image, 50, 40), kBackground);
    EXPECT_EQ(at(image, 50, 60), kBackground);

    // A dashed line leaves gaps, so it covers clearly less than the full width yet well over a
    // third of it.
    const int dashes = countColor(image, kGreen, 0, 79, 100, 82);
    EXPECT_GT(dashes, 40);
    EXPECT_LT(dashes, 95);
}

TEST(MetafileLines, EmfPolylinesInBothPointSizesAndLineTo) {
    EmfWriter w = emf100();
    // EMF pens take an explicit slot, here 1, which the selectObject call must name.
    w.createPen(1, 0, 0, kBlue).selectObject(1);
    w.polyline({{0, 10}, {100, 10}}, false);
    // The same horizontal line as above but with 16-bit points, two rows further down.
    w.polyline({{0, 30}, {100, 30}}, true);
    w.moveTo(0, 50).lineTo(100, 50);
    w.poly(6, {{100, 70}}, false);  // PolylineTo from the current position (100, 50)
    const picture::MetafileImage image = play(w.finish());
    for (int y : {10, 30, 50})
        EXPECT_GE(countColor(image, kBlue, 0, y - 1, 100, y + 2), 95) << "row " << y;
    // The segment from (100, 50) to (100, 70) runs down the right edge, so columns 97 to 99 over
    // rows 52 to 67 must hold at least 10 blue pixels.
    EXPECT_GE(countColor(image, kBlue, 97, 52, 100, 68), 10);
}

}  // namespace
