#pragma once

#include "effects/builtin_frame.h"
#include "effects/effect_table.h"

namespace effects {

// Each family of built-in styles answers for its own numbers and returns null for the others.
BuiltinStyleProc RectangleStyle(int style);          // 1..57: stretch, slide, reveal, rolls
BuiltinStyleProc CurveBarStyle(int style);           // 58..64, 69..75, 80..99
BuiltinStyleProc ShredDiagonalStyle(int style);      // 65..68, 76..79, 100..117
BuiltinStyleProc FadePivotSpeckleStyle(int style);   // 118..127

}  // namespace effects
