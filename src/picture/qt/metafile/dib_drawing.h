#pragma once

#include <QRectF>

#include <cstdint>

#include "picture/qt/metafile/byte_reader.h"
#include "picture/qt/metafile/gdi_context.h"

namespace picture::metafile {

// A bitmap record's transfer: a rectangle of the bitmap onto a logical rectangle.
struct DibTransfer {
    QRectF dest;    // logical; a negative width or height mirrors
    QRectF source;  // bitmap pixels
    // StretchDIBits and SetDIBitsToDevice count the source's y from the bottom row of a
    // bottom-up bitmap; block transfers count from the top.
    bool sourceFromBottom = false;
    std::uint32_t rop = gdi::SRCCOPY;
    std::uint32_t colorUsage = gdi::DIB_RGB_COLORS;
    // SetDIBitsToDevice: the data holds `scanCount` rows from row `firstScan` (counted from the
    // bottom); negative for the whole bitmap.
    int firstScan = 0;
    int scanCount = -1;
    // AlphaBlend: the source's constant alpha (0..1) and whether its 32-bit pixels carry
    // premultiplied alpha of their own.
    double opacity = 1.0;
    bool sourceAlpha = false;
};

// Decodes the bitmap of a record (header and colour table in `info`, rows in `bits`) and draws
// it. A bitmap in a form the decoder does not handle draws nothing.
void drawDib(GdiContext& context, const ByteReader& info, const ByteReader& bits,
             const DibTransfer& transfer);

}  // namespace picture::metafile
