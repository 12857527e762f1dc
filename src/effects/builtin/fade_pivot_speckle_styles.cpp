#include "effects/builtin/builtin_families.h"

namespace effects {

BuiltinStyleProc FadePivotSpeckleStyle(int) { return nullptr; }

}  // namespace effects
