#pragma once

#include "shell/core/exit_rules.h"
