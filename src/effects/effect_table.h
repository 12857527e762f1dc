#pragma once

#include <array>
#include <cstdint>

#include "raster/bitmap.h"

namespace effects {

// Transition style number: 0 is a plain change, 1..127 are drawn by the control's own frame
// composer, 128..150 by the procedures of this library.
using TShowStyle = std::uint8_t;

inline constexpr int kFirstStyle = 1;
inline constexpr int kLastStyle = 150;
inline constexpr int kLastBuiltinStyle = 127;

// Draws one frame of a transition onto Work, which holds the old picture on entry.
// NewPicture is the incoming picture, of Work's size; Rect is (0, 0, W, H); Step is 1..100,
// Progress 1..99. A procedure keeps no state, draws no random numbers, and leaves both
// NewPicture and Rect alone.
using TEffectProc = void (*)(raster::Bitmap& Work, const raster::Bitmap& NewPicture,
                             const raster::Rect& Rect, int Step, int Progress);

struct TEffect {
    const char* Name;
    TEffectProc Proc;
};

// The 150 styles, entry i holding style i + 1 (there is no style-0 entry). Use EffectEntry to
// index by style number.
extern const std::array<TEffect, kLastStyle> EffectTable;

inline const TEffect& EffectEntry(int style) { return EffectTable[std::size_t(style - kFirstStyle)]; }

}  // namespace effects
