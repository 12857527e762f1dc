/*
 * Checks ComputeEffectMetrics against hand-worked cases. W and H copy the rectangle's size, and DX
 * and DY follow progress, as in 800 wide at 50 giving 400. Band follows the step and the longer
 * side, and is 0 when that side times the step is below 45.
 */
#include "effects/effect_metrics.h"

#include <gtest/gtest.h>

namespace {

TEST(EffectMetrics, WorkedExamples) {
    struct Case {
        const char* name;
        int w, h, progress, step;
        int dx, dy, band;
    };
    const Case cases[] = {
        {"landscape", 800, 600, 50, 4, 400, 300, 36},
        {"landscape, step 10", 800, 600, 50, 10, 400, 300, 89},
        {"portrait", 600, 800, 33, 4, 198, 264, 36},
        {"square takes the wide branch", 90, 90, 50, 4, 45, 45, 4},
        {"longer side times step below 45", 11, 4, 50, 4, 6, 2, 0},
        {"empty picture", 0, 0, 50, 4, 0, -1, 0},
    };
    for (const Case& c : cases) {
        const effects::EffectMetrics m =
            effects::ComputeEffectMetrics(raster::Rect::fromSize(c.w, c.h), c.step, c.progress);
        EXPECT_EQ(m.W, c.w) << c.name;
        EXPECT_EQ(m.H, c.h) << c.name;
        EXPECT_EQ(m.DX, c.dx) << c.name;
        EXPECT_EQ(m.DY, c.dy) << c.name;
        EXPECT_EQ(m.Band, c.band) << c.name;
    }
}

}  // namespace
