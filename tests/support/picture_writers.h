#pragma once

// Picture files written byte by byte, for the tests and the benchmarks: no decoder of ours is
// involved in making them.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "raster/bitmap.h"

namespace picture_writers {

using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
inline void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// A JPEG of width x height pixels of `components` samples in `space`; row(y) gives row y's
// samples. `app1`, when not empty, is written as an APP1 segment.
template <class RowAt>
Bytes compressJpeg(int width, int height, int components, J_COLOR_SPACE space, int quality,
                   bool progressive, const Bytes& app1, RowAt&& row) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    if (!app1.empty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, app1.data(), unsigned(app1.size()));
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW samples = const_cast<JSAMPLE*>(row(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &samples, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// A baseline JPEG of `bitmap` (quality 95 unless given), with `app1` written as an APP1
// segment when not empty.
inline Bytes jpegFile(const raster::Bitmap& bitmap, const Bytes& app1 = {}, int quality = 95,
                      bool progressive = false) {
    return compressJpeg(bitmap.width(), bitmap.height(), 3, JCS_EXT_BGR, quality, progressive,
                        app1, [&](int y) { return bitmap.row(y); });
}

// A 24-bit BMP of a bitmap, for pictures larger than the indexed patterns.
inline Bytes bmpOf(const raster::Bitmap& bitmap) {
    const std::size_t rowBytes = (std::size_t(bitmap.width()) * 3 + 3) & ~std::size_t(3);
    Bytes f{'B', 'M'};
    put32(f, std::uint32_t(54 + rowBytes * bitmap.height()));
    put32(f, 0);
    put32(f, 54);
    put32(f, 40);
    put32(f, std::uint32_t(bitmap.width()));
    put32(f, std::uint32_t(bitmap.height()));
    put16(f, 1);
    put16(f, 24);
    for (int i = 0; i < 6; ++i)
        put32(f, 0);
    for (int y = bitmap.height() - 1; y >= 0; --y) {
        const std::uint8_t* row = bitmap.row(y);
        f.insert(f.end(), row, row + std::size_t(bitmap.width()) * 3);
        f.resize(f.size() + rowBytes - std::size_t(bitmap.width()) * 3, 0);
    }
    return f;
}

}  // namespace picture_writers
