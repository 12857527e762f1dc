/*
 * Maps a file name's extension to a FileKind and decodes a picture file, or its bytes, by that
 * kind. JPEG goes through decodeJpegBytes into a Bitmap; every other kind goes through a
 * PictureDecoder into a PixelBlock. decodePictureFile checks the kind and the decoder first, then
 * reads the file with readPictureFile, then calls decodePictureBytes. It adds the file name to any
 * PictureError raised along the way.
 */
#include "picture/picture_file.h"

#include "picture/picture_error.h"

namespace picture {

namespace {

struct ExtensionRule {
    std::string_view extension;
    FileKind kind;
};

// Stored in upper case because upperExtension upper-cases ASCII a-z before the comparison.
constexpr ExtensionRule kRules[] = {
    {".JPG", FileKind::Jpeg},  {".JPEG", FileKind::Jpeg},   {".GIF", FileKind::Gif},
    {".BMP", FileKind::Bmp},   {".ICO", FileKind::Icon},    {".WMF", FileKind::Metafile},
    {".EMF", FileKind::Metafile}, {".PNG", FileKind::Png}, {".WEBP", FileKind::WebP},
};

// The platform format of a kind other than JPEG and metafiles, and whether its alpha means
// transparency.
struct PlatformRule {
    PictureFormat format;
    bool flatten;
};

PlatformRule platformRule(FileKind kind) {
    switch (kind) {
        case FileKind::Gif:
            return {PictureFormat::Gif, true};
        case FileKind::Bmp:
            return {PictureFormat::Bmp, false};
        case FileKind::Icon:
            return {PictureFormat::Icon, true};
        case FileKind::WebP:
            return {PictureFormat::WebP, true};
        // Png lands here, and so does Metafile, whose format decodePictureBytes never uses.
        default:
            return {PictureFormat::Png, true};
    }
}

}  // namespace

std::string upperExtension(std::string_view path) {
    // The dot is looked for only in the part after the last separator. So "old.pics/photo.jpg"
    // gives ".JPG", while "old.pics/photo" gives an empty string.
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

std::optional<FileKind> fileKindOf(std::string_view fileName) {
    const std::string extension = upperExtension(fileName);
    for (const ExtensionRule& rule : kRules) {
        if (rule.extension == extension)
            return rule.kind;
    }
    return std::nullopt;
}

DecodedFile decodePictureBytes(PictureDecoder* decoder, FileKind kind,
                               std::span<const std::uint8_t> file, std::uint32_t background,
                               const JpegScaleGoal& goal, const CancelFlag* cancel) {
    DecodedFile decoded;
    if (kind == FileKind::Jpeg) {
        // The decoder may be null on this path; `block` stays empty and `flatten` stays false.
        decoded.uprightSize = decodeJpegBytes(file, goal, decoded.bitmap, cancel).uprightSize;
        return decoded;
    }
    if (!decoder)
        throw PictureError("no picture decoder");
    const PlatformRule rule = platformRule(kind);
    const bool ok = kind == FileKind::Metafile
                        ? decoder->decodeMetafile(file, background, decoded.block)
                        : decoder->decodePicture(rule.format, file, decoded.block);
    // A decoder that reports success but hands back an empty block is treated as a failure too.
    if (!ok || decoded.block.isEmpty())
        throw PictureError("cannot decode the picture");
    // Metafiles are always flattened; of the other kinds, only BMP is not.
    decoded.flatten = kind == FileKind::Metafile || rule.flatten;
    decoded.uprightSize = {decoded.block.width, decoded.block.height};
    return decoded;
}

DecodedFile decodePictureFile(PictureDecoder* decoder, const std::string& fileName,
                              std::uint32_t background, const JpegScaleGoal& goal) {
    const std::optional<FileKind> kind = fileKindOf(fileName);
    if (!kind)
        throw PictureError("not a picture format: " + fileName);
    // Checked before reading, so a missing decoder costs no file read.
    if (*kind != FileKind::Jpeg && !decoder)
        throw PictureError("no picture decoder for " + fileName);
    const PictureBytes file = readPictureFile(fileName, *kind);
    if (file.status != PictureBytes::Status::Read)
        throw PictureError("cannot read " + fileName);
    try {
        return decodePictureBytes(decoder, *kind, file.bytes, background, goal);
    } catch (const PictureError& e) {
        throw PictureError(std::string(e.what()) + ": " + fileName);
    }
}

}  // namespace picture
