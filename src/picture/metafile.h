#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace picture {

// A played metafile: `width` x `height` pixels, 3 bytes each in the order blue, green, red,
// row 0 at the top, rows `width * 3` bytes apart (no padding).
struct MetafileImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;
};

// True when the data starts like a Windows metafile that playMetafile recognises: a placeable
// WMF, a WMF without the placeable header, or an EMF.
bool looksLikeMetafile(const std::uint8_t* data, std::size_t size);

// Plays the metafile held in data[0, size) onto a picture of the metafile's own size (the
// placeable header's bounds and units, the first window extent of a WMF without that header,
// or an EMF's frame), filled first with `background`, a Windows colour value (red in bits 0-7,
// green in 8-15, blue in 16-23). Pictures larger than the size cap are scaled down to fit it.
//
// Returns false, leaving `out` unchanged, for data that is not a metafile or is broken: a
// record or a value that points outside the file or the object table, a picture without a
// size, or a file that would take too much work to play. Text is drawn only while a
// QGuiApplication exists.
bool playMetafile(const std::uint8_t* data, std::size_t size, std::uint32_t background,
                  MetafileImage& out);

}  // namespace picture
