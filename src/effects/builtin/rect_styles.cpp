#include "effects/builtin/builtin_families.h"

namespace effects {

BuiltinStyleProc RectangleStyle(int) { return nullptr; }

}  // namespace effects
