#pragma once

#include "shell/core/show_rules.h"
