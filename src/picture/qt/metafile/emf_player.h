#pragma once

#include <cstddef>

#include "picture/qt/metafile/byte_reader.h"
#include "picture/qt/metafile/gdi_context.h"
#include "picture/qt/metafile/picture_frame.h"

namespace picture::metafile {

// An enhanced metafile as its header describes it.
struct EmfLayout {
    std::size_t objectCount = 0;  // object table size, index 0 included
    PictureFrame frame;
};

// True when the data starts with an EMF header record.
bool looksLikeEmf(const ByteReader& file);

// Reads the header and settles the picture: the frame (hundredths of a millimetre) at 96 dots
// per inch, mapped from the reference device's units by its size in pixels and millimetres.
// Throws MetafileError for a broken header or a file without a size.
EmfLayout readEmfLayout(const ByteReader& file);

// Plays the records on a context made for layout.frame. EMF+ records in comments are passed
// over for the EMF records that follow them. Throws MetafileError for a broken record, an index
// outside the object table, a file without its end record, or too much work.
void playEmf(const ByteReader& file, const EmfLayout& layout, GdiContext& context);

}  // namespace picture::metafile
