/*
 * Turns a picture file into a 24-bit bitmap: the file's kind is found, its bytes are read and
 * decoded, and the decoded 32-bit pixels are flattened. Pixels that are not fully opaque are
 * blended onto the control's colour. A decoded result comes either as a pixel block to convert or
 * as a ready bitmap. Each failure is thrown as a PictureError.
 */
#include "transition/picture_loading.h"

#include "transition/vantuscreen.h"

namespace transition {

namespace {

// Rounds to the nearest value: channel 200 with alpha 128 over background 0 gives (25600 + 127) /
// 255 = 100.
std::uint8_t blend(std::uint32_t channel, std::uint32_t background, std::uint32_t alpha) {
    return std::uint8_t((channel * alpha + background * (255 - alpha) + 127) / 255);
}

}  // namespace

// Input pixels are read as 0xAARRGGBB and written in blue, green, red byte order.
raster::Bitmap FlattenPicture(const picture::PixelBlock& picture, raster::ColorRef color) {
    raster::Bitmap bitmap(picture.width, picture.height);
    const std::uint32_t r = raster::redOf(color);
    const std::uint32_t g = raster::greenOf(color);
    const std::uint32_t b = raster::blueOf(color);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint32_t* in = picture.row(y);
        std::uint8_t* out = bitmap.row(y);
        for (int x = 0; x < picture.width; ++x, out += 3) {
            const std::uint32_t p = in[x];
            const std::uint32_t a = p >> 24;
            // Skips the division, with the same result blend gives for alpha 255.
            if (a == 255) {
                out[0] = std::uint8_t(p);
                out[1] = std::uint8_t(p >> 8);
                out[2] = std::uint8_t(p >> 16);
            } else {
                out[0] = blend(p & 0xff, b, a);
                out[1] = blend(p >> 8 & 0xff, g, a);
                out[2] = blend(p >> 16 & 0xff, r, a);
            }
        }
    }
    return bitmap;
}

// The alpha byte is ignored, so every pixel keeps its own colour.
raster::Bitmap opaqueBitmap(const picture::PixelBlock& picture) {
    raster::Bitmap bitmap(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const std::uint32_t* in = picture.row(y);
        std::uint8_t* out = bitmap.row(y);
        for (int x = 0; x < picture.width; ++x, out += 3) {
            out[0] = std::uint8_t(in[x]);
            out[1] = std::uint8_t(in[x] >> 8);
            out[2] = std::uint8_t(in[x] >> 16);
        }
    }
    return bitmap;
}

LoadedPicture loadPicture(picture::PictureDecoder* decoder, const std::string& fileName,
                          bool scrambled, raster::ColorRef color,
                          const picture::JpegScaleGoal& goal, const picture::CancelFlag* cancel) {
    const std::optional<picture::FileKind> kind = picture::fileKindOf(fileName);
    if (!kind)
        throw picture::PictureError("not a picture format: " + fileName);
    // Only non-JPEG kinds require a decoder; JPEG goes ahead without one.
    if (*kind != picture::FileKind::Jpeg && !decoder)
        throw picture::PictureError("no picture decoder for " + fileName);
    picture::PictureBytes file = picture::readPictureFile(fileName, *kind, scrambled, cancel);
    if (file.status != picture::PictureBytes::Status::Read)
        throw picture::PictureError("cannot read " + fileName);
    picture::DecodedFile decoded = picture::decodePictureBytes(
        decoder, *kind, file.bytes, color, goal, cancel);
    file.bytes = picture::FileBytes();  // before the flattened copy is made
    LoadedPicture loaded;
    loaded.uprightSize = decoded.uprightSize;
    // The decoder delivers either a pixel block, flattened or copied here, or a finished bitmap
    // that is moved as it is.
    if (!decoded.block.isEmpty()) {
        loaded.bitmap = decoded.flatten ? FlattenPicture(decoded.block, color)
                                        : opaqueBitmap(decoded.block);
    } else {
        loaded.bitmap = std::move(decoded.bitmap);
    }
    return loaded;
}

// Target receives the decoded bitmap, which a reduced decode may make smaller; the returned size
// is the whole picture's upright size.
raster::Size loadPictureFileScaled(const TCustomVantuscreen& control, TPicture& target,
                                   const std::string& fileName,
                                   const picture::JpegScaleGoal& goal) {
    LoadedPicture loaded =
        loadPicture(control.pictureDecoder(), fileName, false, control.Color(), goal);
    target.assign(std::move(loaded.bitmap));
    return loaded.uprightSize;
}

void LoadPictureFile(const TCustomVantuscreen& Control, TPicture& Target,
                     const std::string& FileName) {
    loadPictureFileScaled(Control, Target, FileName, {});
}

}  // namespace transition
