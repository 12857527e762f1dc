/*
 * Derives a frame's sizes. The longer side scales by Progress percent and the other follows in
 * proportion. Band scales the longer side by Step / 90.
 */
#include "effects/effect_metrics.h"

#include "raster/muldiv.h"

namespace effects {

using raster::MulDiv;

EffectMetrics ComputeEffectMetrics(const raster::Rect& rect, int step, int progress) {
    EffectMetrics m;
    m.W = rect.right - rect.left;
    m.H = rect.bottom - rect.top;
    // A square picture takes this branch.
    if (m.W >= m.H) {
        m.DX = MulDiv(m.W, progress, 100);
        m.DY = MulDiv(m.DX, m.H, m.W);
        m.Band = MulDiv(m.W, step, 90);
    } else {
        m.DY = MulDiv(m.H, progress, 100);
        m.DX = MulDiv(m.DY, m.W, m.H);
        m.Band = MulDiv(m.H, step, 90);
    }
    return m;
}

}  // namespace effects
