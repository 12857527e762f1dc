// The transparency and shading records of office programs: AlphaBlend and GradientFill.
#include <cstdlib>

#include "picture/metafile_checks.h"

namespace {

using namespace metafiletest;

// Each channel within `tolerance` of the expected one.
void expectNear(std::uint32_t got, std::uint32_t want, int tolerance, const char* where) {
    for (int shift : {0, 8, 16}) {
        const int g = int(got >> shift & 0xFF), w = int(want >> shift & 0xFF);
        EXPECT_LE(std::abs(g - w), tolerance)
            << where << ": got " << std::hex << got << ", want " << want;
    }
}

// Windows' AlphaBlend with AC_SRC_OVER: the source colours premultiplied by their own alpha
// (with AC_SRC_ALPHA), scaled by the constant alpha, over the destination:
//   d = s * SCA/255 + d * (1 - a * SCA/255 / 255), with a = 255 without AC_SRC_ALPHA.
int blended(int s, int a, int constant, int d) {
    const double sca = constant / 255.0;
    return int(std::lround(s * sca + d * (1 - a * sca / 255.0)));
}

TEST(MetafileBlend, AlphaBlendMixesPerPixelAndConstantAlphaLikeWindows) {
    // Left: half-transparent red, premultiplied (128, 0, 0, 128); right: fully transparent.
    const Bytes perPixel = testsupport::makeDib(
        2, 1, 32, {}, [](int x, int) { return x == 0 ? 0x80800000u : 0x00000000u; });
    // A 24-bit blue: only the constant alpha applies.
    const Bytes opaque =
        testsupport::makeDib(1, 1, 24, {}, [](int, int) { return std::uint32_t(0x0000FF); });
    struct Case {
        const char* name;
        const Bytes& dib;
        int width;
        int constant;
        bool sourceAlpha;
        std::uint32_t left, right;  // expected over white
    };
    const auto mix = [](int r, int g, int b, int a, int constant) {
        return colorRef(blended(r, a, constant, 255), blended(g, a, constant, 255),
                        blended(b, a, constant, 255));
    };
    const Case cases[] = {
        {"per-pixel", perPixel, 2, 255, true, mix(128, 0, 0, 128, 255), kWhite},
        {"per-pixel and constant", perPixel, 2, 128, true, mix(128, 0, 0, 128, 128), kWhite},
        {"constant only", opaque, 1, 64, false, mix(0, 0, 255, 255, 64), mix(0, 0, 255, 255, 64)},
        {"constant 0", opaque, 1, 0, false, kWhite, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter w(2646, 2646);
        solidFill(w, kWhite).rectangle(-1, -1, 101, 101);
        w.alphaBlend(0, 0, 100, 100, c.dib, c.width, 1, c.constant, c.sourceAlpha);
        const picture::MetafileImage image = play(w.finish());
        expectNear(at(image, 25, 50), c.left, 2, "left");
        expectNear(at(image, 75, 50), c.right, 2, "right");
    }
}

TEST(MetafileBlend, GradientFillShadesRectanglesAcrossAndDown) {
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "across" : "down");
        EmfWriter w(2646, 2646);
        w.gradientFill({{0, 0, kBlack}, {100, 100, kWhite}}, mode, {0, 1});
        const picture::MetafileImage image = play(w.finish());
        for (const int at25 : {0, 1}) {
            const int x = mode == 0 ? (at25 ? 25 : 75) : 50;
            const int y = mode == 1 ? (at25 ? 25 : 75) : 50;
            const int level = at25 ? 64 : 191;
            expectNear(at(image, x, y), colorRef(level, level, level), 3, at25 ? "1/4" : "3/4");
        }
        // Nothing is drawn outside the rectangle.
        EmfWriter small(2646, 2646);
        small.gradientFill({{10, 10, kRed}, {20, 20, kRed}}, mode, {0, 1});
        const picture::MetafileImage inset = play(small.finish());
        EXPECT_EQ(at(inset, 15, 15), kRed);
        EXPECT_EQ(at(inset, 25, 15), kBackground);
        EXPECT_EQ(countOther(inset, kBackground, 0, 0, 100, 100), 100);
    }
}

TEST(MetafileBlend, GradientFillShadesTrianglesBetweenTheirCorners) {
    EmfWriter w(2646, 2646);
    w.gradientFill({{0, 0, kRed}, {100, 0, kGreen}, {0, 100, kBlue}}, 2, {0, 1, 2});
    const picture::MetafileImage image = play(w.finish());
    // Barycentric weights at the pixel centre (x + 0.5, y + 0.5).
    auto expected = [](int x, int y) {
        const double g = (x + 0.5) / 100, b = (y + 0.5) / 100, r = 1 - g - b;
        return colorRef(int(std::lround(255 * r)), int(std::lround(255 * g)),
                        int(std::lround(255 * b)));
    };
    for (const auto& [x, y] : {std::pair{10, 10}, {80, 5}, {5, 80}, {40, 40}})
        expectNear(at(image, x, y), expected(x, y), 3, "inside");
    EXPECT_EQ(at(image, 90, 90), kBackground);
    EXPECT_EQ(at(image, 60, 60), kBackground);

    // A shape naming a vertex the record does not hold is skipped; the others are drawn.
    EmfWriter skipped(2646, 2646);
    skipped.gradientFill({{0, 0, kRed}, {100, 0, kRed}, {0, 100, kRed}}, 2, {0, 1, 7, 0, 1, 2});
    EXPECT_EQ(at(play(skipped.finish()), 10, 10), kRed);
}

TEST(MetafileBlend, BrokenGradientAndBlendRecordsAreRefused) {
    // More vertices than the record holds.
    EmfWriter w(2646, 2646);
    Bytes p;
    for (int i = 0; i < 4; ++i)
        testsupport::put32(p, 0);
    testsupport::put32(p, 1000000);
    testsupport::put32(p, 1);
    testsupport::put32(p, 0);
    w.bytes(118, p);
    const Bytes file = w.finish();
    picture::MetafileImage image;
    EXPECT_FALSE(picture::playMetafile(file.data(), file.size(), kBackground, image));

    // A blend whose bitmap lies outside the record.
    EmfWriter b(2646, 2646);
    const Bytes dib = testsupport::makeDib(1, 1, 32, {}, [](int, int) { return 0xFF0000FFu; });
    b.alphaBlend(0, 0, 100, 100, dib, 1, 1, 255, true);
    Bytes cut = b.finish();
    // The record follows the header record; its offBitsSrc field lies 92 bytes in.
    const std::size_t record = cut[4] | cut[5] << 8 | cut[6] << 16;
    cut[record + 92] = 0xF0;
    cut[record + 93] = 0xFF;
    EXPECT_FALSE(picture::playMetafile(cut.data(), cut.size(), kBackground, image));
}

}  // namespace
