#pragma once

#include "shell/core/music_control.h"
