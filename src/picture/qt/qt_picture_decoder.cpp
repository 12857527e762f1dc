#include "picture/qt/qt_picture_decoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "picture/bmp_file.h"
#include "picture/gif_file.h"
#include "picture/metafile.h"

namespace picture {

namespace {

// Larger files are refused unread: no picture within kMaxPicturePixels needs more.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

const char* qtFormatName(PictureFormat format) {
    switch (format) {
        case PictureFormat::Gif:
            return "gif";
        case PictureFormat::Bmp:
            return "bmp";
        case PictureFormat::Icon:
            return "ico";
        case PictureFormat::Png:
            return "png";
        case PictureFormat::WebP:
            return "webp";
    }
    return "";
}

bool withinLimit(QSize size) {
    return size.width() > 0 && size.height() > 0 &&
           std::int64_t(size.width()) * size.height() <= kMaxPicturePixels;
}

// One image of the reader's current position, or a null image.
QImage readCurrent(QImageReader& reader) {
    if (reader.size().isValid() && !withinLimit(reader.size()))
        return {};
    QImage image = reader.read();
    if (image.isNull() || !withinLimit(image.size()))
        return {};
    return image;
}

QImage readFirst(const QByteArray& bytes, PictureFormat format) {
    QByteArray data = bytes;  // shares the bytes; QBuffer wants a modifiable array
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormatName(format));
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(int(kMaxPicturePixels * 4 / (1024 * 1024)));
    if (format != PictureFormat::Icon)
        return readCurrent(reader);

    // Every image of an icon file must decode; the largest one (the first of equal ones) wins.
    const int count = reader.imageCount();
    QImage best;
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i))
            return {};
        QImage image = readCurrent(reader);
        if (image.isNull())
            return {};
        const auto area = std::int64_t(image.width()) * image.height();
        if (best.isNull() || area > std::int64_t(best.width()) * best.height())
            best = image;
    }
    return best;
}

// The whole of a regular file (a device or a pipe could feed bytes without end), or nothing.
std::optional<QByteArray> readPictureFile(const std::string& fileName) {
    QFile file(QFile::decodeName(fileName.c_str()));
    if (!file.open(QIODevice::ReadOnly) || file.isSequential() || file.size() > kMaxFileBytes) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        return std::nullopt;
    return bytes;
}

std::span<const std::uint8_t> asSpan(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

}  // namespace

bool QtPictureDecoder::decodeBytes(PictureFormat format, std::span<const std::uint8_t> bytes,
                                   PixelBlock& out) {
    out = PixelBlock();
    std::optional<std::vector<std::uint8_t>> expanded;
    if (format == PictureFormat::Bmp) {
        if (const auto layout = bmp::readLayout(bytes);
            layout && (layout->compression == bmp::kRle8 || layout->compression == bmp::kRle4)) {
            expanded = bmp::expandRunLength(bytes);
            if (!expanded)
                return false;
            bytes = *expanded;
        } else if (!bmp::pixelDataFits(bytes)) {
            return false;
        }
    }
    if (format == PictureFormat::Gif && !gif::firstImageComplete(bytes))
        return false;

    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    qsizetype(bytes.size()));
    QImage image = readFirst(data, format);
    if (image.isNull())
        return false;
    // 0xffRRGGBB words are already what a block holds.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            return false;
    }
    auto owner = std::make_shared<const QImage>(std::move(image));
    out.width = owner->width();
    out.height = owner->height();
    out.stride = owner->bytesPerLine();
    out.pixels = reinterpret_cast<const std::uint32_t*>(owner->constBits());
    out.storage = std::move(owner);
    return true;
}

bool QtPictureDecoder::decodePicture(PictureFormat format, const std::string& fileName,
                                     PixelBlock& out) {
    out = PixelBlock();
    const auto bytes = readPictureFile(fileName);
    return bytes && decodeBytes(format, asSpan(*bytes), out);
}

bool QtPictureDecoder::decodeMetafile(const std::string& fileName, std::uint32_t background,
                                      PixelBlock& out) {
    out = PixelBlock();
    const auto bytes = readPictureFile(fileName);
    if (!bytes)
        return false;
    const auto data = asSpan(*bytes);
    MetafileImage played;
    if (!playMetafile(data.data(), data.size(), background, played) || played.width <= 0 ||
        played.height <= 0) {
        return false;
    }
    auto words = std::make_shared<std::vector<std::uint32_t>>(std::size_t(played.width) *
                                                              std::size_t(played.height));
    const std::uint8_t* in = played.bgr.data();
    for (std::uint32_t& word : *words) {
        word = 0xff000000u | std::uint32_t(in[2]) << 16 | std::uint32_t(in[1]) << 8 | in[0];
        in += 3;
    }
    out.width = played.width;
    out.height = played.height;
    out.stride = std::ptrdiff_t(played.width) * 4;
    out.pixels = words->data();
    out.storage = std::move(words);
    return true;
}

}  // namespace picture
