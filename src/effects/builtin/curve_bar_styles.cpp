#include "effects/builtin/builtin_families.h"

namespace effects {

BuiltinStyleProc CurveBarStyle(int) { return nullptr; }

}  // namespace effects
