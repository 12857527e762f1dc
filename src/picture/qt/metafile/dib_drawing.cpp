#include "picture/qt/metafile/dib_drawing.h"

#include "picture/qt/metafile/dib_decoder.h"

namespace picture::metafile {

void drawDib(GdiContext& context, const ByteReader& info, const ByteReader& bits,
             const DibTransfer& transfer) {
    const DibHeader header = readDibHeader(info, transfer.colorUsage);
    context.charge(std::int64_t(header.width) * header.height * kDecodedPixelCost);
    const QImage image = decodeDib(info, bits, transfer.colorUsage, *context.state().palette,
                                   false, transfer.scanCount, {}, transfer.sourceAlpha);
    if (image.isNull()) return;
    QRectF source = transfer.source;
    const bool bottomUp = !header.topDown && transfer.sourceFromBottom;
    if (bottomUp) {
        // y from the bottom row of the bitmap; the image holds rows firstScan ..
        // firstScan + rows - 1 of it (all rows when scanCount is negative). The destination's
        // top edge meets the source's edge at y + height (signs included).
        const double top = transfer.scanCount >= 0 ? transfer.firstScan + image.height()
                                                   : double(image.height());
        source = QRectF(source.left(), top - source.top() - source.height(), source.width(),
                        source.height());
    }
    context.drawImage(transfer.dest, image, source, transfer.rop, transfer.opacity);
}

}  // namespace picture::metafile
