#include "transition/picture_loading.h"

#include "transition/vantuscreen.h"

namespace transition {

namespace {

enum class LoadKind { Jpeg, Platform, Metafile, Unknown };

struct ExtensionRule {
    std::string_view extension;
    LoadKind kind;
    platform::PictureFormat format;  // for LoadKind::Platform
    bool flatten;
};

using platform::PictureFormat;

constexpr ExtensionRule kRules[] = {
    {".JPG", LoadKind::Jpeg, {}, false},
    {".JPEG", LoadKind::Jpeg, {}, false},
    {".GIF", LoadKind::Platform, PictureFormat::Gif, true},
    {".BMP", LoadKind::Platform, PictureFormat::Bmp, false},
    {".ICO", LoadKind::Platform, PictureFormat::Icon, true},
    {".WMF", LoadKind::Metafile, {}, true},
    {".EMF", LoadKind::Metafile, {}, true},
    {".PNG", LoadKind::Platform, PictureFormat::Png, true},
    {".WEBP", LoadKind::Platform, PictureFormat::WebP, true},
};

const ExtensionRule* ruleFor(std::string_view extension) {
    for (const ExtensionRule& rule : kRules) {
        if (rule.extension == extension)
            return &rule;
    }
    return nullptr;
}

std::uint8_t blend(std::uint32_t channel, std::uint32_t background, std::uint32_t alpha) {
    return std::uint8_t((channel * alpha + background * (255 - alpha) + 127) / 255);
}

}  // namespace

std::string upperExtension(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string extension(name.substr(dot));
    for (char& c : extension) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    return extension;
}

raster::Bitmap FlattenPicture(const platform::PixelBlock& picture, raster::ColorRef color) {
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

raster::Bitmap opaqueBitmap(const platform::PixelBlock& picture) {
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

raster::Size loadPictureFileScaled(const TCustomVantuscreen& control, TPicture& target,
                                   const std::string& fileName, const JpegScaleGoal& goal) {
    const ExtensionRule* rule = ruleFor(upperExtension(fileName));
    if (!rule)
        throw PictureError("not a picture format: " + fileName);

    if (rule->kind == LoadKind::Jpeg) {
        raster::Bitmap bitmap;
        const JpegDecodeResult result = decodeJpegFile(fileName, goal, bitmap);
        target.assign(std::move(bitmap));
        return result.uprightSize;
    }

    platform::PictureDecoder* decoder = control.pictureDecoder();
    if (!decoder)
        throw PictureError("no picture decoder for " + fileName);
    platform::PixelBlock block;
    const bool decoded = rule->kind == LoadKind::Metafile
                             ? decoder->decodeMetafile(fileName, control.Color(), block)
                             : decoder->decodePicture(rule->format, fileName, block);
    if (!decoded || block.isEmpty())
        throw PictureError("cannot decode " + fileName);
    target.assign(rule->flatten ? FlattenPicture(block, control.Color()) : opaqueBitmap(block));
    return {target.width(), target.height()};
}

void LoadPictureFile(const TCustomVantuscreen& Control, TPicture& Target,
                     const std::string& FileName) {
    loadPictureFileScaled(Control, Target, FileName, {});
}

}  // namespace transition
