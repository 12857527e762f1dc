#include "picture/picture_file.h"

#include "picture/picture_error.h"

namespace picture {

namespace {

enum class LoadKind { Jpeg, Platform, Metafile };

struct ExtensionRule {
    std::string_view extension;
    LoadKind kind;
    PictureFormat format;  // for LoadKind::Platform
    bool flatten;
};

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

DecodedFile decodePictureFile(PictureDecoder* decoder, const std::string& fileName,
                              std::uint32_t background, const JpegScaleGoal& goal) {
    const ExtensionRule* rule = ruleFor(upperExtension(fileName));
    if (!rule)
        throw PictureError("not a picture format: " + fileName);

    DecodedFile decoded;
    if (rule->kind == LoadKind::Jpeg) {
        decoded.uprightSize = decodeJpegFile(fileName, goal, decoded.bitmap).uprightSize;
        return decoded;
    }

    if (!decoder)
        throw PictureError("no picture decoder for " + fileName);
    const bool ok = rule->kind == LoadKind::Metafile
                        ? decoder->decodeMetafile(fileName, background, decoded.block)
                        : decoder->decodePicture(rule->format, fileName, decoded.block);
    if (!ok || decoded.block.isEmpty())
        throw PictureError("cannot decode " + fileName);
    decoded.flatten = rule->flatten;
    decoded.uprightSize = {decoded.block.width, decoded.block.height};
    return decoded;
}

}  // namespace picture
