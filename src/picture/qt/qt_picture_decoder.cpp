#include "picture/qt/qt_picture_decoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "picture/bmp_file.h"
#include "picture/gif_file.h"
#include "picture/icon_file.h"
#include "picture/metafile.h"
#include "picture/qt/metafile/dib_decoder.h"

namespace picture {

namespace {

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

    // Every image of an icon file must decode. The largest one wins; of several of that size
    // the one with the most colours, as desktops choose (the first of equal ones).
    const int count = reader.imageCount();
    const std::vector<int> bits = ico::imageBitDepths(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
    auto depth = [&](int i) { return std::size_t(i) < bits.size() ? bits[std::size_t(i)] : 0; };
    QImage best;
    int bestDepth = 0;
    for (int i = 0; i < count; ++i) {
        if (!reader.jumpToImage(i))
            return {};
        QImage image = readCurrent(reader);
        if (image.isNull())
            return {};
        const auto area = std::int64_t(image.width()) * image.height();
        const auto bestArea = std::int64_t(best.width()) * best.height();
        if (best.isNull() || area > bestArea || (area == bestArea && depth(i) > bestDepth)) {
            best = image;
            bestDepth = depth(i);
        }
    }
    return best;
}

// A BMP file through the bitmap decoder that the metafile player uses for its records, which
// reads every information header Windows accepts. The file must pass bmp::pixelDataFits, so no
// row is left undefined; a run-length file is first expanded by us into a plain one, whose
// skipped pixels take colour index 0.
QImage decodeBmp(std::span<const std::uint8_t> bytes) {
    const auto layout = bmp::readLayout(bytes);
    if (!layout)
        return {};
    std::optional<std::vector<std::uint8_t>> expanded;
    if (layout->compression == bmp::kRle8 || layout->compression == bmp::kRle4) {
        expanded = bmp::expandRunLength(bytes);
        if (!expanded)
            return {};
        return decodeBmp(*expanded);
    }
    if (!bmp::pixelDataFits(bytes))
        return {};
    constexpr std::size_t kFileHeaderSize = 14;
    const metafile::ByteReader info(bytes.data() + kFileHeaderSize,
                                    layout->pixelOffset - kFileHeaderSize);
    const metafile::ByteReader rows(bytes.data() + layout->pixelOffset,
                                    bytes.size() - layout->pixelOffset);
    const metafile::DibLimits limits{std::numeric_limits<int>::max(), kMaxPicturePixels};
    try {
        QImage image = metafile::decodeDib(info, rows, metafile::gdi::DIB_RGB_COLORS,
                                           metafile::GdiPalette{}, false, -1, limits);
        // The bitmap of a file is opaque whatever its unused bits hold.
        if (!image.isNull() && image.format() != QImage::Format_RGB32)
            image = image.convertToFormat(QImage::Format_RGB32);
        return image;
    } catch (const metafile::MetafileError&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// The logical screen around a GIF's first image is shown as transparent, like the image's
// transparent pixels: the saver draws the picture on its own colour, not the file's
// background colour.
bool clearOutsideFirstFrame(std::span<const std::uint8_t> bytes, QImage& image) {
    const auto frame = gif::firstFrameRect(bytes);
    if (!frame)
        return false;
    if (image.format() != QImage::Format_ARGB32) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            return false;
    }
    const QRect inside =
        QRect(frame->left, frame->top, frame->width, frame->height).intersected(image.rect());
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (y < inside.top() || y > inside.bottom() || inside.isEmpty()) {
            std::fill(row, row + image.width(), 0u);
            continue;
        }
        std::fill(row, row + inside.left(), 0u);
        std::fill(row + inside.right() + 1, row + image.width(), 0u);
    }
    return true;
}

}  // namespace

bool QtPictureDecoder::decodeBytes(PictureFormat format, std::span<const std::uint8_t> bytes,
                                   PixelBlock& out) {
    out = PixelBlock();
    QImage image;
    if (format == PictureFormat::Bmp) {
        image = decodeBmp(bytes);
    } else {
        if (format == PictureFormat::Gif && !gif::firstImageComplete(bytes))
            return false;
        const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                        qsizetype(bytes.size()));
        image = readFirst(data, format);
    }
    if (image.isNull())
        return false;
    // 0xffRRGGBB words are already what a block holds.
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32) {
        image = image.convertToFormat(QImage::Format_ARGB32);
        if (image.isNull())
            return false;
    }
    if (format == PictureFormat::Gif && !clearOutsideFirstFrame(bytes, image))
        return false;
    auto owner = std::make_shared<const QImage>(std::move(image));
    out.width = owner->width();
    out.height = owner->height();
    out.stride = owner->bytesPerLine();
    out.pixels = reinterpret_cast<const std::uint32_t*>(owner->constBits());
    out.storage = std::move(owner);
    return true;
}

bool QtPictureDecoder::decodeMetafile(std::span<const std::uint8_t> data,
                                      std::uint32_t background, PixelBlock& out) {
    out = PixelBlock();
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
