// The fade (118), the pivots (119..122), the speckles (123..126) and the random squares (127).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "effects/builtin/builtin_families.h"
#include "effects/builtin/fade_frame.h"
#include "effects/builtin/pivot_frame.h"
#include "effects/builtin/speckle_region.h"
#include "effects/effect_metrics.h"
#include "raster/random.h"
#include "shred_fade_harness.h"

namespace shred_fade_test {
namespace {

using effects::ComputeEffectMetrics;
using effects::FadePivotSpeckleStyle;
using raster::Point;
using raster::Region;

constexpr std::uint32_t kSeed = 77001;

// A frame of a style that copies the old view itself, onto a screen that holds other pixels.
Frame composeFromOldView(int style, const Bitmap& old, const Bitmap& picture, int progress) {
    static effects::BuiltinScratch scratch;
    Frame f{Bitmap(old.width(), old.height(), 0x5a3c1e), false, {}, {}};
    effects::BuiltinFrame frame(f.screen, picture, scratch, nullptr, 4, progress);
    frame.oldView = &old;
    FadePivotSpeckleStyle(style)(frame);
    f.hasRegion = frame.hasRegion;
    effects::FinishBuiltinFrame(style, frame);
    return f;
}

// ---- Fade --------------------------------------------------------------------------------------

// Every pair of old and new bytes at every progress, with the old view on the screen and
// handed to the style: x is the old byte and y the new one in the first channel (the others
// mix them differently); 259 pixels make rows whose length is not a multiple of any vector
// width, and 1408 rows a frame large enough to be written past the cache.
TEST(Fade, EveryByteAtEveryProgressMatchesTheTwoTruncatedProducts) {
    Bitmap old(259, 1408), pic(259, 1408);
    for (int y = 0; y < old.height(); ++y) {
        for (int x = 0; x < 259; ++x) {
            std::uint8_t* o = old.pixel(x, y);
            std::uint8_t* n = pic.pixel(x, y);
            o[0] = std::uint8_t(x), n[0] = std::uint8_t(y);
            o[1] = std::uint8_t(y), n[1] = std::uint8_t(x);
            o[2] = std::uint8_t(x ^ y), n[2] = std::uint8_t(255 - x);
        }
    }
    for (const bool fromOldView : {false, true}) {
        for (int p = 0; p <= 100; ++p) {
            const Bitmap screen = fromOldView
                                      ? composeFromOldView(118, old, pic, p).screen
                                      : composeFrame(FadePivotSpeckleStyle(118), 118, old, pic, p)
                                            .screen;
            int mismatches = 0;
            for (int y = 0; y < old.height(); ++y) {
                for (int i = 0; i < 259 * 3; ++i) {
                    const int s = old.row(y)[i], n = pic.row(y)[i];
                    const int expected = s * (100 - p) / 100 + n * p / 100;
                    mismatches += screen.row(y)[i] != expected;
                }
            }
            EXPECT_EQ(mismatches, 0) << "progress " << p << " from the old view " << fromOldView;
        }
    }
}

// Each way of blending on its own, on every pair of bytes at every progress, in place and into
// other memory at an odd address; 23 bytes more make the wide kernels finish with their
// narrower steps.
TEST(Fade, EveryKernelGivesTheTwoTruncatedProducts) {
    constexpr std::size_t kBytes = 65536 + 23;
    std::vector<std::uint8_t> olds(kBytes), news(kBytes);
    for (std::size_t i = 0; i < kBytes; ++i) {
        olds[i] = std::uint8_t(i);
        news[i] = std::uint8_t(i >> 8 ^ i >> 16);
    }
    using effects::FadeKernel;
    for (FadeKernel kernel : {FadeKernel::Portable, FadeKernel::Sse2, FadeKernel::Avx2,
                              FadeKernel::Avx2Streamed}) {
        if (!effects::FadeKernelAvailable(kernel)) continue;
        for (const bool inPlace : {true, false}) {
            for (int p = 0; p <= 100; ++p) {
                std::vector<std::uint8_t> out(kBytes + 1, 0x5a);
                std::uint8_t* const d = out.data() + 1;
                if (inPlace) std::copy(olds.begin(), olds.end(), d);
                effects::FadeBytes(kernel, d, inPlace ? d : olds.data(), news.data(), kBytes, p);
                int mismatches = 0;
                for (std::size_t i = 0; i < kBytes; ++i) {
                    mismatches += d[i] != olds[i] * (100 - p) / 100 + news[i] * p / 100;
                }
                EXPECT_EQ(mismatches, 0)
                    << "kernel " << int(kernel) << " in place " << inPlace << " progress " << p;
            }
        }
    }
}

TEST(Fade, ExamplesAtHalfway) {
    struct Case {
        std::uint8_t old, fresh, expected;
    };
    for (const Case& c : {Case{200, 100, 150}, Case{255, 255, 254}, Case{0, 255, 127},
                          Case{1, 1, 0}}) {
        Bitmap old(3, 1, raster::rgb(c.old, c.old, c.old));
        const Bitmap pic(3, 1, raster::rgb(c.fresh, c.fresh, c.fresh));
        effects::FadeFrame(old, pic, 50);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(old.row(0)[i], c.expected) << int(c.old);
    }
}

// ---- Pivots ------------------------------------------------------------------------------------

struct PivotCase {
    int style;
    bool right, bottom;
};
const PivotCase kPivots[] = {{119, false, false}, {120, false, true}, {121, true, false},
                             {122, true, true}};

// The mapping as written: floating point, rounded to nearest with ties to even.
Point plainPivot(int x, int y, int x0, int y0, int p) {
    const double theta = (100 - p) * std::numbers::pi / 200;
    const double c = std::cos(theta), s = std::sin(theta);
    const double u = x - x0, v = y - y0;
    return {x0 + int(std::nearbyint(u * c - v * s)), y0 + int(std::nearbyint(u * s + v * c))};
}

// Each pixel from the picture where the turned point lies inside it, else from the old view:
// the old view on the screen beforehand, or handed to the style.
TEST(Pivot, FrameTakesEachPixelFromThePlainlyRoundedTurnedPoint) {
    EXPECT_TRUE(effects::CopiesOldView(119) && effects::CopiesOldView(122));
    EXPECT_FALSE(effects::CopiesOldView(117) || effects::CopiesOldView(123));
    for (const Size& size : {Size{41, 29}, Size{29, 41}, Size{1, 7}, Size{160, 120}}) {
        const Bitmap old = picture(size.w, size.h, false);
        const Bitmap pic = picture(size.w, size.h, true);
        const bool every = size.w * size.h < 2000;
        for (const PivotCase& pc : kPivots) {
            const int x0 = pc.right ? size.w : -1, y0 = pc.bottom ? size.h : -1;
            for (int p = 0; p <= 100; p += every ? 1 : 7) {
                for (const bool oldGiven : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "style " << pc.style << " " << size.w << "x" << size.h
                                 << " progress " << p << (oldGiven ? " old view given" : ""));
                    const Frame f = oldGiven ? composeFromOldView(pc.style, old, pic, p)
                                             : composeFrame(FadePivotSpeckleStyle(pc.style),
                                                            pc.style, old, pic, p);
                    EXPECT_FALSE(f.hasRegion);
                    int mismatches = 0;
                    for (int y = 0; y < size.h; ++y) {
                        for (int x = 0; x < size.w; ++x) {
                            const Point s = plainPivot(x, y, x0, y0, p);
                            const bool inside =
                                s.x >= 0 && s.x < size.w && s.y >= 0 && s.y < size.h;
                            const std::uint8_t* expected = p == 100 ? pic.pixel(x, y)
                                                           : inside ? pic.pixel(s.x, s.y)
                                                                    : old.pixel(x, y);
                            mismatches += std::memcmp(f.screen.pixel(x, y), expected, 3) != 0;
                        }
                    }
                    EXPECT_EQ(mismatches, 0);
                }
            }
        }
    }
}

// 800 x 600, style 119 at 50: θ = π/4, and pixel (0, 0) takes (−1 + R(cos θ − sin θ),
// −1 + R(sin θ + cos θ)) = (−1, 0), outside the picture, so it keeps the old one.
TEST(Pivot, TopLeftCornerAtHalfwayKeepsTheOldPicture) {
    const effects::PivotMapping m(-1, -1, effects::PivotAngle(50), 800, 600);
    EXPECT_EQ(m.map(0, 0), (Point{-1, 0}));
    EXPECT_DOUBLE_EQ(effects::PivotAngle(50), std::numbers::pi / 4);
    EXPECT_DOUBLE_EQ(effects::PivotAngle(0), std::numbers::pi / 2);
    EXPECT_EQ(effects::PivotAngle(100), 0.0);

    const Bitmap old = picture(800, 600, false);
    const Bitmap pic = picture(800, 600, true);
    const Frame f = composeFrame(FadePivotSpeckleStyle(119), 119, old, pic, 50);
    EXPECT_EQ(std::memcmp(f.screen.pixel(0, 0), old.pixel(0, 0), 3), 0);
}

// Compares forEachInside with map() along row y: the same source for every pixel visited, and
// no pixel left out whose source lies inside. Returns the number of disagreements.
int rowWalkMismatches(const effects::PivotMapping& m, int y, int w, int h) {
    int mismatches = 0;
    int next = 0;  // the next x a visit may report
    const auto skipTo = [&](int x) {
        for (; next < x; ++next) {
            const Point s = m.map(next, y);
            mismatches += s.x >= 0 && s.x < w && s.y >= 0 && s.y < h;
        }
    };
    m.forEachInside(y, w, [&](int x, int sx, int sy) {
        skipTo(x);
        mismatches += m.map(x, y) != Point{sx, sy};
        next = x + 1;
    });
    skipTo(w);
    return mismatches;
}

// The fixed-point row walk against the double mapping on full-size pictures, where values fall
// within a hair of a half-integer often enough to reach the double fallback.
TEST(Pivot, FixedPointRowWalkIsExactlyTheDoubleMapping) {
    struct Case {
        int w, h, x0, y0, p;
    };
    const Case cases[] = {{1920, 1080, -1, -1, 37}, {1920, 1080, 1920, 1080, 50},
                          {1080, 1920, -1, 1920, 1},  {1080, 1920, 1080, -1, 99},
                          {1920, 1080, -1, -1, 0},    {1920, 1080, 1920, -1, 100}};
    int nearHalf = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " progress " << c.p);
        const double theta = effects::PivotAngle(c.p);
        const effects::PivotMapping m(c.x0, c.y0, theta, c.w, c.h);
        int mismatches = 0;
        for (int y = 0; y < c.h; ++y) {
            mismatches += rowWalkMismatches(m, y, c.w, c.h);
            const double v = y - c.y0;
            for (int x = 0; x < c.w; ++x) {
                const double a = (x - c.x0) * std::cos(theta) - v * std::sin(theta);
                nearHalf += std::fabs(a - std::floor(a) - 0.5) < 1e-7;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
    EXPECT_GT(nearHalf, 0);  // the comparison did cover values next to a rounding boundary
}

// Whole frames at full size, whose rows run long enough for the widest kernels and reach
// values next to a half-integer: every pixel as map() gives it, the rest the old view's.
TEST(Pivot, FullSizeFrameIsExactlyTheDoubleMapping) {
    struct Case {
        int w, h, x0, y0, p;
    };
    const Case cases[] = {{1920, 1080, -1, -1, 37}, {1920, 1080, 1920, 1080, 50},
                          {1080, 1920, -1, 1920, 3}, {1920, 1080, 1920, -1, 97}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " progress " << c.p);
        const Bitmap old = picture(c.w, c.h, false);
        const Bitmap pic = picture(c.w, c.h, true);
        Bitmap screen(c.w, c.h);
        const double theta = effects::PivotAngle(c.p);
        effects::PivotFrame(screen, pic, c.x0, c.y0, theta, &old);
        const effects::PivotMapping m(c.x0, c.y0, theta, c.w, c.h);
        int mismatches = 0;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const Point s = m.map(x, y);
                const bool inside = s.x >= 0 && s.x < c.w && s.y >= 0 && s.y < c.h;
                mismatches += std::memcmp(screen.pixel(x, y),
                                          inside ? pic.pixel(s.x, s.y) : old.pixel(x, y), 3) != 0;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// A million pixels from the pivot the 32-bit cos and sin drift by up to 1e-4 from the double
// products, so dozens of pixels per row lie close enough to a half-integer to round the other
// way unless they are caught and mapped in double precision.
TEST(Pivot, FixedPointRowWalkStaysExactFarFromThePivot) {
    constexpr int kW = 1000000, kH = 20000;
    for (int p : {99, 90}) {
        const effects::PivotMapping m(-1, -1, effects::PivotAngle(p), kW, kH);
        for (int y : {0, 7, 1234}) {
            EXPECT_EQ(rowWalkMismatches(m, y, kW, kH), 0) << "progress " << p << " row " << y;
        }
    }
}

// ---- Speckles ----------------------------------------------------------------------------------

struct SpeckleCase {
    int style, hKind, vKind;
};
const SpeckleCase kSpeckles[] = {{123, 1, 0}, {124, 2, 0}, {125, 0, 1}, {126, 0, 2}};

// The bars and loose cells of a speckle, drawing from the generator as the style must.
std::vector<Rect> replaySpeckle(int W, int H, int XExt, int YExt, int hKind, int vKind) {
    std::vector<Rect> rects;
    const auto taken = [](int i, int T) { return raster::Random(i) <= (i <= T ? 1 : 0); };
    if (hKind != 0) {
        const int E = XExt < W ? W / 10 : 0;
        const int F = std::max(E / 20, 2), Count = E / F, T = (3 * E / F) / 4;
        for (int y = 0; y < H; y += F / 2) {
            rects.push_back(hKind == 1 ? Rect{W - XExt, y, W, y + F} : Rect{0, y, XExt, y + F});
            for (int i = Count; i >= 1; --i) {
                if (!taken(i, T)) continue;
                rects.push_back(hKind == 1
                                    ? Rect{W - XExt - F * i, y, W - XExt - F * (i - 1), y + F}
                                    : Rect{XExt + F * (i - 1), y, XExt + F * i, y + F});
            }
        }
    }
    if (vKind != 0) {
        const int E = YExt < H ? H / 10 : 0;
        const int F = std::max(E / 20, 2), Count = E / F, T = (3 * E / F) / 4;
        for (int x = 0; x < W; x += F / 2) {
            rects.push_back(vKind == 1 ? Rect{x, H - YExt, x + F, H} : Rect{x, 0, x + F, YExt});
            for (int i = Count; i >= 1; --i) {
                if (!taken(i, T)) continue;
                rects.push_back(vKind == 1
                                    ? Rect{x, H - YExt - F * i, x + F, H - YExt - F * (i - 1)}
                                    : Rect{x, YExt + F * (i - 1), x + F, YExt + F * i});
            }
        }
    }
    return rects;
}

std::vector<Rect> replaySquares(int W, int H, int P) {
    std::vector<Rect> squares;
    const int D = std::max(std::min(W, H) / 50 + P / 10, 1);
    for (int x = 0; x < W; x += D) {
        for (int y = 0; y < H; y += D) {
            if (raster::Random(100) < P) squares.push_back({x - D, y - D, x + D, y + D});
        }
    }
    return squares;
}

TEST(SpeckleAndSquares, FrameShowsTheNewPictureThroughTheReplayedCells) {
    const Size sizes[] = {{37, 23}, {23, 37}, {250, 40}, {40, 250}, {1, 9}, {9, 1}, {2, 3}, {0, 0}};
    for (int style : {123, 124, 125, 126, 127}) {
        for (const Size& size : sizes) {
            const Bitmap old = picture(size.w, size.h, false);
            const Bitmap pic = picture(size.w, size.h, true);
            for (int p : {0, 1, 13, 50, 86, 99, 100}) {
                SCOPED_TRACE(testing::Message() << "style " << style << " " << size.w << "x"
                                                << size.h << " progress " << p);
                const auto m = ComputeEffectMetrics(Rect::fromSize(size.w, size.h), 4, p);
                raster::RandSeed(kSeed + unsigned(p));
                std::vector<Rect> cells;
                if (style == 127) {
                    cells = replaySquares(size.w, size.h, p);
                } else {
                    const SpeckleCase& sc = kSpeckles[style - 123];
                    cells = replaySpeckle(size.w, size.h, m.DX, m.DY, sc.hKind, sc.vKind);
                }
                const std::uint32_t stateAfter = raster::RandSeedValue();

                raster::RandSeed(kSeed + unsigned(p));
                const Frame f = composeFrame(FadePivotSpeckleStyle(style), style, old, pic, p);
                EXPECT_EQ(raster::RandSeedValue(), stateAfter);
                // No square at all leaves no clip, and so the whole new picture.
                const bool noClip = style == 127 && cells.empty();
                EXPECT_EQ(f.hasRegion, !noClip);
                EXPECT_TRUE(f.marked.empty());
                const std::string expected = p == 0               ? uniformMap(size.w, size.h, 'o')
                                             : p == 100 || noClip ? uniformMap(size.w, size.h, 'n')
                                                                  : mapOfRects(size.w, size.h, cells);
                EXPECT_EQ(sourceMap(f.screen, old, pic), expected);
            }
        }
    }
}

// 800 x 600, style 123 at 50: XExt = 400, E = 80, F = 4, Count = 20, T = 15; bands every 2
// rows, 4 rows high; the bar covers x 400..799 and loose cells reach back to x 320.
TEST(SpeckleAndSquares, SpeckleFromTheRightAtHalfway) {
    const Bitmap old = picture(800, 600, false);
    const Bitmap pic = picture(800, 600, true);
    raster::RandSeed(kSeed);
    const Frame f = composeFrame(FadePivotSpeckleStyle(123), 123, old, pic, 50);
    const std::uint32_t stateAfter = raster::RandSeedValue();
    raster::RandSeed(kSeed);
    for (int band = 0; band < 300; ++band) {
        for (int i = 20; i >= 1; --i) raster::Random(i);
    }
    EXPECT_EQ(raster::RandSeedValue(), stateAfter);  // 300 bands × 20 draws

    const std::string map = sourceMap(f.screen, old, pic);
    int leftmost = 800;
    std::set<int> cellEdges;
    for (int y = 0; y < 600; ++y) {
        const std::string row = map.substr(std::size_t(y) * 800, 800);
        EXPECT_EQ(row.substr(400), std::string(400, 'n')) << y;
        const int first = int(row.find('n'));
        leftmost = std::min(leftmost, first);
        cellEdges.insert(first);
    }
    EXPECT_EQ(leftmost, 320);
    for (int edge : cellEdges) EXPECT_EQ(edge % 4, 0) << edge;  // cells are 4 wide from 400
}

// At progress 100 the spray stops: E = 0, F = 2, no cell, no draw, bars over the whole picture.
TEST(SpeckleAndSquares, SpeckleAtFullExtentIsSolidAndDrawsNothing) {
    raster::RegionBuilder builder;
    raster::RandSeed(kSeed);
    effects::SpeckleRegion(builder, 800, 600, 800, 600, effects::SpeckleKind::FromFar,
                           effects::SpeckleKind::None);
    EXPECT_EQ(raster::RandSeedValue(), kSeed);
    Region r;
    builder.build(r);
    EXPECT_EQ(r, Region(Rect{0, 0, 800, 601}));  // the last band, at y = 599, is 2 rows high
}

// 800 x 600 at 50: D = 12 + 5 = 17, grid points x = 0, 17, ..., 799 (48) and y = 0, 17, ...,
// 595 (36), one draw each, column by column.
TEST(SpeckleAndSquares, RandomSquaresGridAtHalfway) {
    raster::RandSeed(kSeed);
    raster::RegionBuilder builder;
    const int count = effects::RandomSquaresRegion(builder, 800, 600, 50);
    const std::uint32_t stateAfter = raster::RandSeedValue();

    raster::RandSeed(kSeed);
    int expectedCount = 0;
    raster::RegionBuilder expected;
    for (int x = 0; x <= 799; x += 17) {
        for (int y = 0; y <= 595; y += 17) {
            if (raster::Random(100) < 50) {
                expected.add(Rect{x - 17, y - 17, x + 17, y + 17});
                ++expectedCount;
            }
        }
    }
    EXPECT_EQ(raster::RandSeedValue(), stateAfter);
    EXPECT_EQ(count, expectedCount);
    EXPECT_GT(count, 1728 / 3);
    EXPECT_LT(count, 1728 * 2 / 3);
    Region r, e;
    builder.build(r);
    expected.build(e);
    EXPECT_EQ(r, e);
}

// ---- The family as a whole ---------------------------------------------------------------------

const int kOwnStyles[] = {118, 119, 120, 121, 122, 123, 124, 125, 126, 127};

TEST(FadePivotSpeckleStyles, LookupAnswersForItsOwnNumbersOnly) {
    for (int style = 0; style <= 255; ++style) {
        const bool own = style >= 118 && style <= 127;
        EXPECT_EQ(FadePivotSpeckleStyle(style) != nullptr, own) << style;
        if (own) {
            EXPECT_EQ(effects::BuiltinStyle(style), FadePivotSpeckleStyle(style)) << style;
        }
    }
    std::set<effects::BuiltinStyleProc> distinct;
    for (int style : kOwnStyles) distinct.insert(FadePivotSpeckleStyle(style));
    EXPECT_EQ(distinct.size(), std::size(kOwnStyles));
}

// Every style at every size, degenerate ones included: the old picture at 0, the new one at
// 100, nothing marked by the style; the same frame for the same arguments whatever came before
// (for the random styles, given the same seed).
TEST(FadePivotSpeckleStyles, SweepOverSizesAndProgress) {
    for (int style : kOwnStyles) {
        const bool random = style >= 123;
        sweepStyle(FadePivotSpeckleStyle(style), style, random, random, kSeed);
    }
}

// Very thin pictures: the pivots and the random styles stay in bounds and finish.
TEST(FadePivotSpeckleStyles, VeryThinPicturesStayInBounds) {
    for (const Size& size : {Size{1, 40000}, Size{40000, 1}, Size{3, 20001}}) {
        const Bitmap old = picture(size.w, size.h, false);
        const Bitmap pic = picture(size.w, size.h, true);
        for (int style : kOwnStyles) {
            for (int p : {1, 50, 99}) {
                raster::RandSeed(kSeed);
                const Frame f = composeFrame(FadePivotSpeckleStyle(style), style, old, pic, p, 100);
                if (style >= 123) {
                    EXPECT_EQ(sourceMap(f.screen, old, pic).find('?'), std::string::npos);
                }
            }
        }
    }
}

}  // namespace
}  // namespace shred_fade_test
