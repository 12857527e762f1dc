#include "effects/builtin/builtin_families.h"

namespace effects {
namespace {

// A style whose drawing leaves D, S and R as they start: the final step shows the whole new
// picture.
void wholePicture(BuiltinFrame&) {}

}  // namespace

BuiltinStyleProc BuiltinStyle(int style) {
    if (style < 1 || style > kLastBuiltinStyle) return nullptr;
    for (auto family : {RectangleStyle, CurveBarStyle, ShredDiagonalStyle, FadePivotSpeckleStyle}) {
        if (BuiltinStyleProc proc = family(style)) return proc;
    }
    return wholePicture;
}

}  // namespace effects
