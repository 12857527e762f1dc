// The metafile player's entry point (platform/metafile.h).
#include "picture/metafile.h"

#include <QImage>

#include <new>

#include "picture/qt/metafile/emf_player.h"
#include "picture/qt/metafile/gdi_context.h"
#include "picture/qt/metafile/wmf_player.h"

namespace picture {
namespace {

using namespace metafile;

// Allocates the canvas at frame.size in opaque 32-bit RGB. A null QImage from a failed allocation
// becomes a MetafileError through require, which playMetafile catches.
QImage blankPicture(const PictureFrame& frame, std::uint32_t background) {
    QImage image(frame.size, QImage::Format_RGB32);
    require(!image.isNull(), "out of memory");
    // 96 dots per inch, the resolution that font sizes are converted at.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    // background keeps red in its low byte and blue in bits 16 to 23, so 0x0000FF00 fills green.
    image.fill(QColor(int(background & 0xFF), int(background >> 8 & 0xFF),
                      int(background >> 16 & 0xFF)));
    return image;
}

// Flattens the RGB32 canvas into tightly packed blue, green, red bytes and drops the unused top
// byte of each pixel, so a 2 x 1 picture gives 6 bytes.
void copyToBgr(const QImage& image, MetafileImage& out) {
    const int w = image.width();
    const int h = image.height();
    std::vector<std::uint8_t> bgr(std::size_t(w) * std::size_t(h) * 3);
    std::uint8_t* d = bgr.data();
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            *d++ = std::uint8_t(qBlue(line[x]));
            *d++ = std::uint8_t(qGreen(line[x]));
            *d++ = std::uint8_t(qRed(line[x]));
        }
    }
    out.width = w;
    out.height = h;
    out.bgr = std::move(bgr);
}

}  // namespace

bool looksLikeMetafile(const std::uint8_t* data, std::size_t size) {
    // A null pointer is read as empty data, so neither check touches it.
    const ByteReader file(data, data ? size : 0);
    return looksLikeEmf(file) || looksLikeWmf(file);
}

bool playMetafile(const std::uint8_t* data, std::size_t size, std::uint32_t background,
                  MetafileImage& out) {
    // EMF is tried before WMF. Each branch sizes the canvas from its layout, then plays records
    // through a GdiContext that maps device units onto pixels. A MetafileError or bad_alloc
    // anywhere in layout, allocation, playing or copying returns false. out is assigned only at
    // the end of copyToBgr, so a failed file leaves it unchanged.
    if (!data) return false;
    const ByteReader file(data, size);
    try {
        QImage image;
        if (looksLikeEmf(file)) {
            const EmfLayout layout = readEmfLayout(file);
            image = blankPicture(layout.frame, background);
            GdiContext context(image, layout.frame.deviceToImage(),
                               layout.frame.deviceUnitsPerMm);
            playEmf(file, layout, context);
        } else if (looksLikeWmf(file)) {
            const WmfLayout layout = readWmfLayout(file);
            image = blankPicture(layout.frame, background);
            GdiContext context(image, layout.frame.deviceToImage(),
                               layout.frame.deviceUnitsPerMm);
            playWmf(file, layout, context);
        } else {
            return false;
        }
        copyToBgr(image, out);
        return true;
    } catch (const MetafileError&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace picture
