/*
 * Turns a requested size in pixels into a bounded QSize: non-finite or non-positive sizes fail
 * through require, and both sides shrink by one shared factor.
 */
#include "picture/qt/metafile/picture_frame.h"

#include <algorithm>
#include <cmath>

#include "picture/qt/metafile/metafile_limits.h"

namespace picture::metafile {

QSize pictureSize(double width, double height) {
    require(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0,
            "picture without a size");
    double scale = std::min({1.0, kMaxPictureSide / width, kMaxPictureSide / height,
                             std::sqrt(double(kMaxPictureArea) / (width * height))});
    // Clamping to at least 1 keeps a very thin picture drawable: a height of 0.4 rounds to 0 and
    // becomes 1.
    const int w = std::clamp(int(std::lround(width * scale)), 1, kMaxPictureSide);
    const int h = std::clamp(int(std::lround(height * scale)), 1, kMaxPictureSide);
    return QSize(w, h);
}

}  // namespace picture::metafile
