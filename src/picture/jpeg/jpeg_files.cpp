/*
 * Chooses how far libjpeg may shrink a JPEG while decoding, and reads JPEG files from disk before
 * handing their bytes to decodeJpegBytes. decodeJpegFile reads through readPictureFile, so its
 * size limits apply before any decoding; LoadJpegToBitmap is decodeJpegFile with no goal, which
 * means full size.
 */
#include "picture/jpeg/jpeg_decoder.h"
#include "picture/picture_error.h"
#include "picture/picture_reader.h"

// What every JPEG decoder shares: the scale choice and reading the file.

namespace picture {
namespace {

int ceilDiv(int value, int divisor) {
    return (value + divisor - 1) / divisor;
}

}  // namespace

int jpegScaleDenominator(raster::Size full, raster::Size goal) {
    if (goal.isEmpty())
        return 1;
    // Tried from the largest reduction down, so the first fit wins. For example, 4000 x 3000 for a
    // goal of 600 x 400: 8 gives 500 x 375, too small; 4 gives 1000 x 750, so 4.
    for (int d : {8, 4, 2}) {
        if (ceilDiv(full.width, d) >= goal.width && ceilDiv(full.height, d) >= goal.height) {
            return d;
        }
    }
    return 1;
}

JpegDecodeResult decodeJpegFile(const std::string& fileName, const JpegScaleGoal& goal,
                                raster::Bitmap& bitmap) {
    const PictureBytes file = readPictureFile(fileName, FileKind::Jpeg);
    if (file.status != PictureBytes::Status::Read)
        throw PictureError("cannot read " + fileName);
    return decodeJpegBytes(file.bytes, goal, bitmap);
}

void LoadJpegToBitmap(raster::Bitmap& Bitmap, const std::string& FileName) {
    decodeJpegFile(FileName, {}, Bitmap);
}

}  // namespace picture
