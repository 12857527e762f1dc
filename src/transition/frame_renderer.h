#pragma once

#include <cstdint>

#include "raster/bitmap.h"
#include "transition/vantuscreen.h"

namespace transition {

// Renders frames of one transition by driving a real control in manual mode, so the frames are
// exactly those the saver composes. The old view is the old picture drawn at (0, 0) on a black
// bitmap of the new picture's size; the control is the new picture's size.
class FrameRenderer {
public:
    FrameRenderer(const raster::Bitmap& oldPicture, const raster::Bitmap& newPicture, int style,
                  int step);

    // Prepares the transition so that the first frame written is `firstProgress`, then seeds
    // the process-wide generator with `seed`. Call once before frameAt.
    void begin(int firstProgress, std::uint32_t seed);
    // The frame for `progress` (composed only when it differs from the last one, as in the
    // control).
    const raster::Bitmap& frameAt(int progress);

    TVantuscreen& control() { return m_control; }

private:
    TVantuscreen m_control;
    raster::Bitmap m_newPicture;
};

}  // namespace transition
