#include "effects/builtin/builtin_families.h"

namespace effects {

BuiltinStyleProc ShredDiagonalStyle(int) { return nullptr; }

}  // namespace effects
