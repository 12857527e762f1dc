#pragma once

#include <QImage>

#include <cstdint>

#include "picture/qt/metafile/byte_reader.h"
#include "picture/qt/metafile/gdi_objects.h"
#include "picture/qt/metafile/metafile_limits.h"

namespace picture::metafile {

// What the header of a device-independent bitmap says.
struct DibHeader {
    int width = 0;
    int height = 0;            // rows, always positive
    bool topDown = false;      // row 0 first in the data (a negative height in the file)
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::size_t headerSize = 0;
    std::size_t masksOffset = 0;     // where the BI_BITFIELDS masks are, from the header start
    std::size_t colorsOffset = 0;    // where the colour table starts
    std::size_t colorCount = 0;
    std::size_t colorEntrySize = 4;  // 4 (RGBQUAD), 3 (core RGBTRIPLE) or 2 (palette index)
    std::size_t infoSize = 0;        // header, masks and colour table together
};

// The largest bitmap the decoder makes: each side, and the pixel count.
struct DibLimits {
    int side = kMaxDibSide;
    std::int64_t area = kMaxDibArea;
};

// Reads and checks the header at the start of `info`: BITMAPCOREHEADER (12 bytes), the OS/2 2.x
// header in any length from 16 to 64 bytes (fields past its end read as zero),
// BITMAPINFOHEADER and its later versions (40, 52, 56, 108, 124). Throws MetafileError when the
// header or its colour table does not fit in `info` or its size exceeds `limits`.
DibHeader readDibHeader(const ByteReader& info, std::uint32_t colorUsage,
                        const DibLimits& limits = {});

// Decodes the bitmap whose header and colour table are in `info` and whose pixel rows are in
// `bits`: uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel (with BI_BITFIELDS masks), RLE8 and
// RLE4. With DIB_PAL_COLORS the colour table holds indexes into `palette`. With
// `monochromeMask` a one-bit bitmap decodes to black for its 0 bits and white for its 1 bits,
// whatever its colour table says (pattern brushes recolour it when they draw).
//
// With `premultipliedAlpha` a 32-bit BI_RGB bitmap keeps its fourth bytes as alpha, its colours
// taken as premultiplied by it (as AlphaBlend reads them): ARGB32_Premultiplied, each colour
// held to at most its alpha. BI_ALPHABITFIELDS counts as BI_BITFIELDS, its alpha mask unused. The result is opaque RGB32,
// except RLE bitmaps: ARGB32 with the pixels that the runs skip
// left transparent, as GDI leaves them. Returns a null image for forms not handled here (JPEG
// or PNG content, unusual bit counts). Throws MetafileError when the rows are shorter than the
// header says, so no pixel is left undefined. `rows`, when not negative, is the number of
// rows that the data holds (at most the header's height), as SetDIBitsToDevice records send
// part of a bitmap; the image then has that many rows.
QImage decodeDib(const ByteReader& info, const ByteReader& bits, std::uint32_t colorUsage,
                 const GdiPalette& palette, bool monochromeMask = false, int rows = -1,
                 const DibLimits& limits = {}, bool premultipliedAlpha = false);

}  // namespace picture::metafile
