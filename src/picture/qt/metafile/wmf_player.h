#pragma once

#include <cstddef>

#include "picture/qt/metafile/byte_reader.h"
#include "picture/qt/metafile/gdi_context.h"
#include "picture/qt/metafile/picture_frame.h"

namespace picture::metafile {

// A Windows metafile as its headers describe it.
struct WmfLayout {
    std::size_t recordsOffset = 0;  // the first record, after the headers
    std::size_t objectCount = 0;    // object table size the header asks for
    PictureFrame frame;
    // The window the records start with (the picture's device rectangle for a placeable
    // file, the file's first window otherwise; extents keep their signs).
    QPointF initialWindowOrg;
    QPointF initialWindowExt;
};

// True when the data starts with a placeable header or a plain WMF header.
bool looksLikeWmf(const ByteReader& file);

// Reads the headers and settles the picture: a placeable file shows its bounding box at the
// header's units per inch; a file without that header shows its first window origin and
// extent, one unit a pixel. Throws MetafileError for broken headers or a file without a size.
WmfLayout readWmfLayout(const ByteReader& file);

// Plays the records (after readWmfLayout) on a context made for layout.frame. Throws
// MetafileError for a broken record, an index outside the object table, a file without its
// end record, or too much work.
void playWmf(const ByteReader& file, const WmfLayout& layout, GdiContext& context);

}  // namespace picture::metafile
