#pragma once

#include <cstdint>

#include "shell/core/password_steps.h"

namespace shell {

// The password check with Qt's cursor (see the three-argument form).
bool VerifySaverPassword(std::uint32_t Window, bool ChangeCursor);

}  // namespace shell
