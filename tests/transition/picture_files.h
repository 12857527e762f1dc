#pragma once

// Picture files written byte by byte for the loading tests, a temporary folder for them, and the
// Qt application that the Qt decoders and fonts need.

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "picture/qt/qt_picture_decoder.h"
#include "raster/bitmap.h"
#include "support/picture_writers.h"
#include "transition/picture_loading.h"
#include "transition/vantuscreen.h"
#include "support/qt_application.h"

namespace transition::testing {

using picture_writers::Bytes;
using picture_writers::bmpOf;
using picture_writers::jpegFile;
using picture_writers::put16;
using picture_writers::put32;

// The one application object of the test program; every Qt test takes it.
inline void ensureQtApplication() { qt_test::ensureApplication<QApplication>(); }

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "isv-pictures-" + std::to_string(::getpid()) + "-";
        if (info)
            name += std::string(info->test_suite_name()) + "-" + info->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        m_path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes `bytes` to a file of that name in the folder; its full path.
    std::string write(const std::string& name, const Bytes& bytes) const {
        const std::string path = (m_path / name).string();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::string path(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}


// A small picture given as colour indices, and its colours (0x00BBGGRR).
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> index;  // row 0 at the top
    std::vector<std::uint32_t> colors;

    std::uint8_t at(int x, int y) const { return index[std::size_t(y) * width + x]; }
    std::uint32_t color(int x, int y) const { return colors[at(x, y)]; }
};

// An uneven pattern of `count` colours whose channels are 0 or 255 (exact in every bit depth).
inline IndexedPicture patternPicture(int width, int height, int count) {
    IndexedPicture p{width, height, {}, {}};
    static constexpr std::uint32_t kColors[8] = {0x000000, 0x0000ff, 0x00ff00, 0xff0000,
                                                 0xffff00, 0x00ffff, 0xff00ff, 0xffffff};
    p.colors.assign(kColors, kColors + count);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            p.index.push_back(std::uint8_t((x * 3 + y * 5 + x * y) % count));
    }
    return p;
}

// --- BMP --------------------------------------------------------------------------------------

enum class BmpVariant {
    Bits1,
    Bits4,
    Bits8,
    Rgb555,
    BitFields565,
    Bits24,
    Bits32,
    BitFields32,
    Rle4,
    Rle8,
    TopDown24,
    Os2Bits8,
    Os2Bits24,
    V5Bits24,
};

inline int bmpBits(BmpVariant v) {
    switch (v) {
        case BmpVariant::Bits1:
            return 1;
        case BmpVariant::Bits4:
        case BmpVariant::Rle4:
            return 4;
        case BmpVariant::Bits8:
        case BmpVariant::Rle8:
        case BmpVariant::Os2Bits8:
            return 8;
        case BmpVariant::Rgb555:
        case BmpVariant::BitFields565:
            return 16;
        case BmpVariant::Bits32:
        case BmpVariant::BitFields32:
            return 32;
        default:
            return 24;
    }
}

// Run-length rows: even rows as runs of equal pixels, odd rows in absolute mode where a row
// allows it (at least 3 pixels), each row closed by an end of line; an end of bitmap last.
inline Bytes runLengthStream(const IndexedPicture& p, bool four) {
    Bytes s;
    for (int row = p.height - 1; row >= 0; --row) {  // bottom-up
        const int stored = p.height - 1 - row;
        if (stored % 2 == 1 && p.width >= 3 && p.width <= 255) {
            s.push_back(0);
            s.push_back(std::uint8_t(p.width));
            Bytes data;
            for (int x = 0; x < p.width; ++x) {
                if (four) {
                    if (x % 2 == 0)
                        data.push_back(std::uint8_t(p.at(x, row) << 4));
                    else
                        data.back() |= p.at(x, row);
                } else {
                    data.push_back(p.at(x, row));
                }
            }
            if (data.size() % 2)
                data.push_back(0);
            s.insert(s.end(), data.begin(), data.end());
        } else {
            for (int x = 0; x < p.width;) {
                int n = 1;
                while (x + n < p.width && n < 255 && p.at(x + n, row) == p.at(x, row))
                    ++n;
                s.push_back(std::uint8_t(n));
                const std::uint8_t v = p.at(x, row);
                s.push_back(four ? std::uint8_t(v << 4 | v) : v);
                x += n;
            }
        }
        s.push_back(0);
        s.push_back(0);
    }
    s.push_back(0);
    s.push_back(1);
    return s;
}

inline Bytes bmpFile(const IndexedPicture& p, BmpVariant v) {
    const int bits = bmpBits(v);
    const bool os2 = v == BmpVariant::Os2Bits8 || v == BmpVariant::Os2Bits24;
    const bool topDown = v == BmpVariant::TopDown24;
    const std::uint32_t headerSize = os2 ? 12 : v == BmpVariant::V5Bits24 ? 124 : 40;
    std::uint32_t compression = 0;
    if (v == BmpVariant::Rle8)
        compression = 1;
    if (v == BmpVariant::Rle4)
        compression = 2;
    if (v == BmpVariant::BitFields565 || v == BmpVariant::BitFields32)
        compression = 3;
    const bool masks = compression == 3;
    const int paletteEntries = bits <= 8 ? 1 << bits : 0;
    const int entrySize = os2 ? 3 : 4;

    Bytes pixels;
    if (compression == 1 || compression == 2) {
        pixels = runLengthStream(p, compression == 2);
    } else {
        const std::size_t rowBytes = (std::size_t(p.width) * bits + 31) / 32 * 4;
        for (int i = 0; i < p.height; ++i) {
            const int y = topDown ? i : p.height - 1 - i;
            Bytes row;
            for (int x = 0; x < p.width; ++x) {
                const std::uint32_t c = p.color(x, y);
                const std::uint32_t r = c & 0xff, g = c >> 8 & 0xff, b = c >> 16 & 0xff;
                switch (bits) {
                    case 1:
                        if (x % 8 == 0)
                            row.push_back(0);
                        row.back() |= std::uint8_t(p.at(x, y) << (7 - x % 8));
                        break;
                    case 4:
                        if (x % 2 == 0)
                            row.push_back(std::uint8_t(p.at(x, y) << 4));
                        else
                            row.back() |= p.at(x, y);
                        break;
                    case 8:
                        row.push_back(p.at(x, y));
                        break;
                    case 16:
                        put16(row, v == BmpVariant::Rgb555
                                       ? (r >> 3) << 10 | (g >> 3) << 5 | b >> 3
                                       : (r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
                        break;
                    case 24:
                        row.insert(row.end(), {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)});
                        break;
                    case 32:
                        row.insert(row.end(),
                                   {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 0});
                        break;
                }
            }
            row.resize(rowBytes, 0);
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
    }

    const std::uint32_t maskBytes = masks && headerSize == 40 ? 12 : 0;
    const std::uint32_t offset = 14 + headerSize + maskBytes + paletteEntries * entrySize;
    Bytes f{'B', 'M'};
    put32(f, offset + std::uint32_t(pixels.size()));
    put32(f, 0);
    put32(f, offset);
    put32(f, headerSize);
    if (os2) {
        put16(f, std::uint32_t(p.width));
        put16(f, std::uint32_t(p.height));
        put16(f, 1);
        put16(f, std::uint32_t(bits));
    } else {
        put32(f, std::uint32_t(p.width));
        put32(f, std::uint32_t(topDown ? -p.height : p.height));
        put16(f, 1);
        put16(f, std::uint32_t(bits));
        put32(f, compression);
        put32(f, std::uint32_t(pixels.size()));
        put32(f, 2835);
        put32(f, 2835);
        put32(f, 0);
        put32(f, 0);
        const std::uint32_t red = bits == 16 ? 0xf800 : 0x00ff0000;
        const std::uint32_t green = bits == 16 ? 0x07e0 : 0x0000ff00;
        const std::uint32_t blue = bits == 16 ? 0x001f : 0x000000ff;
        if (headerSize > 40) {
            put32(f, masks ? red : 0);
            put32(f, masks ? green : 0);
            put32(f, masks ? blue : 0);
            put32(f, 0);                   // alpha mask
            put32(f, 0x73524742);          // "sRGB"
            f.resize(14 + headerSize, 0);  // endpoints, gamma, intent, profile
        } else if (masks) {
            put32(f, red);
            put32(f, green);
            put32(f, blue);
        }
    }
    for (int i = 0; i < paletteEntries; ++i) {
        const std::uint32_t c = i < int(p.colors.size()) ? p.colors[std::size_t(i)] : 0;
        f.push_back(std::uint8_t(c >> 16));
        f.push_back(std::uint8_t(c >> 8));
        f.push_back(std::uint8_t(c));
        if (entrySize == 4)
            f.push_back(0);
    }
    f.insert(f.end(), pixels.begin(), pixels.end());
    return f;
}

// --- GIF --------------------------------------------------------------------------------------

// Where a GIF's one image lies: its logical screen (0: the image's own size) with the screen's
// background colour index, and the image's place on it.
struct GifLayout {
    int screenWidth = 0;
    int screenHeight = 0;
    int background = 0;
    int left = 0;
    int top = 0;
};

// A GIF89a of one image with the picture's colours as its global table (padded to 8 entries),
// `transparent` as its transparent index (or none when negative). The LZW data uses 4-bit codes
// and a clear code before the table would grow, so every code is a plain index.
inline Bytes gifFile(const IndexedPicture& p, int transparent = -1, const GifLayout& layout = {}) {
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    put16(b, std::uint32_t(layout.screenWidth > 0 ? layout.screenWidth : p.width));
    put16(b, std::uint32_t(layout.screenHeight > 0 ? layout.screenHeight : p.height));
    b.push_back(0xf2);  // global table of 8 entries
    b.push_back(std::uint8_t(layout.background));
    b.push_back(0);
    for (int i = 0; i < 8; ++i) {
        const std::uint32_t c = i < int(p.colors.size()) ? p.colors[std::size_t(i)] : 0;
        b.insert(b.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16)});
    }
    if (transparent >= 0)
        b.insert(b.end(), {0x21, 0xf9, 4, 1, 0, 0, std::uint8_t(transparent), 0});
    b.push_back(0x2c);
    put16(b, std::uint32_t(layout.left));
    put16(b, std::uint32_t(layout.top));
    put16(b, std::uint32_t(p.width));
    put16(b, std::uint32_t(p.height));
    b.push_back(0);
    constexpr int kMinCodeSize = 3;  // codes of 4 bits: 8 colours, clear 8, end 9
    b.push_back(kMinCodeSize);
    std::vector<int> codes{8};
    int sinceClear = 0;
    for (std::uint8_t index : p.index) {
        codes.push_back(index);
        // After a clear the table has 10 entries; 6 more codes would reach 16 and widen them.
        if (++sinceClear == 5) {
            codes.push_back(8);
            sinceClear = 0;
        }
    }
    codes.push_back(9);
    Bytes data;
    for (std::size_t i = 0; i < codes.size(); i += 2) {
        data.push_back(std::uint8_t(codes[i] | (i + 1 < codes.size() ? codes[i + 1] << 4 : 0)));
    }
    for (std::size_t i = 0; i < data.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - i);
        b.push_back(std::uint8_t(n));
        b.insert(b.end(), data.begin() + std::ptrdiff_t(i), data.begin() + std::ptrdiff_t(i + n));
    }
    b.push_back(0);
    b.push_back(0x3b);
    return b;
}

// --- ICO --------------------------------------------------------------------------------------

// One image of an icon: 32-bit pixels 0xAARRGGBB, row 0 at the top.
struct IconImage {
    int size = 0;  // square
    std::vector<std::uint32_t> argb;
};

inline IconImage solidIcon(int size, std::uint32_t argb) {
    return {size, std::vector<std::uint32_t>(std::size_t(size) * size, argb)};
}

// One entry of an icon file's directory: the image's side (256 and more written as 0), its
// colour count and its bits per pixel as the directory states them.
struct IconDirectoryEntry {
    int size;
    std::uint8_t colorCount;
    std::uint16_t bitCount;
};

// An icon file of the given image bodies (bitmap headers and pixels) in the order given.
inline Bytes icoOfBodies(const std::vector<IconDirectoryEntry>& directory,
                         const std::vector<Bytes>& bodies) {
    Bytes f;
    put16(f, 0);
    put16(f, 1);
    put16(f, std::uint32_t(directory.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(directory.size());
    for (std::size_t i = 0; i < directory.size(); ++i) {
        const int side = directory[i].size >= 256 ? 0 : directory[i].size;
        f.push_back(std::uint8_t(side));
        f.push_back(std::uint8_t(side));
        f.push_back(directory[i].colorCount);
        f.push_back(0);
        put16(f, 1);
        put16(f, directory[i].bitCount);
        put32(f, std::uint32_t(bodies[i].size()));
        put32(f, offset);
        offset += std::uint32_t(bodies[i].size());
    }
    for (const Bytes& d : bodies)
        f.insert(f.end(), d.begin(), d.end());
    return f;
}

// An icon file of 32-bit images in the order given, each with an AND mask that is set where
// alpha is 0.
inline Bytes icoFile(const std::vector<IconImage>& images) {
    std::vector<Bytes> bodies;
    for (const IconImage& image : images) {
        Bytes d;
        const int n = image.size;
        put32(d, 40);
        put32(d, std::uint32_t(n));
        put32(d, std::uint32_t(2 * n));
        put16(d, 1);
        put16(d, 32);
        put32(d, 0);
        put32(d, 0);
        put32(d, 0);
        put32(d, 0);
        put32(d, 0);
        put32(d, 0);
        for (int y = n - 1; y >= 0; --y) {
            for (int x = 0; x < n; ++x)
                put32(d, image.argb[std::size_t(y) * n + x]);
        }
        const std::size_t maskRow = (std::size_t(n) + 31) / 32 * 4;
        for (int y = n - 1; y >= 0; --y) {
            Bytes row(maskRow, 0);
            for (int x = 0; x < n; ++x) {
                if ((image.argb[std::size_t(y) * n + x] >> 24) == 0)
                    row[std::size_t(x) / 8] |= std::uint8_t(0x80 >> (x % 8));
            }
            d.insert(d.end(), row.begin(), row.end());
        }
        bodies.push_back(std::move(d));
    }
    std::vector<IconDirectoryEntry> directory;
    for (const IconImage& image : images)
        directory.push_back({image.size, 0, 32});
    return icoOfBodies(directory, bodies);
}

// --- JPEG -------------------------------------------------------------------------------------

// An APP1 Exif payload whose first directory holds only the orientation tag.
inline Bytes exifSegment(int orientation, bool bigEndian) {
    Bytes s{'E', 'x', 'i', 'f', 0, 0};
    auto p16 = [&](std::uint32_t v) {
        if (bigEndian)
            s.insert(s.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
        else
            s.insert(s.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    auto p32 = [&](std::uint32_t v) {
        if (bigEndian) {
            p16(v >> 16);
            p16(v & 0xffff);
        } else {
            p16(v & 0xffff);
            p16(v >> 16);
        }
    };
    s.push_back(bigEndian ? 'M' : 'I');
    s.push_back(bigEndian ? 'M' : 'I');
    p16(42);
    p32(8);       // first directory right after the header
    p16(1);       // one entry
    p16(0x0112);  // orientation
    p16(3);       // SHORT
    p32(1);
    p16(std::uint32_t(orientation));
    p16(0);
    p32(0);  // no next directory
    return s;
}


// A JPEG in another colour space: grayscale (the green channel of `bitmap`) or CMYK stored
// inverted with an Adobe marker, as Photoshop writes it.
inline Bytes jpegFileIn(const raster::Bitmap& bitmap, J_COLOR_SPACE space) {
    const int components = space == JCS_CMYK ? 4 : 1;
    std::vector<std::uint8_t> row(std::size_t(bitmap.width()) * 4);
    return picture_writers::compressJpeg(
        bitmap.width(), bitmap.height(), components, space, 100, false, {}, [&](int y) {
            const std::uint8_t* in = bitmap.row(y);
            for (int x = 0; x < bitmap.width(); ++x, in += 3) {
                if (space == JCS_CMYK) {
                    // Inverted CMYK of blue, green, red with no black: C' = R, M' = G, Y' = B,
                    // K' = 255.
                    row[std::size_t(x) * 4 + 0] = in[2];
                    row[std::size_t(x) * 4 + 1] = in[1];
                    row[std::size_t(x) * 4 + 2] = in[0];
                    row[std::size_t(x) * 4 + 3] = 255;
                } else {
                    row[std::size_t(x)] = in[1];
                }
            }
            return static_cast<const std::uint8_t*>(row.data());
        });
}

// A picture whose colour tells where each pixel lies: red x mod 256, green y mod 256, blue the
// high parts of both.
inline raster::ColorRef positionColor(int x, int y) {
    return raster::rgb(x & 0xff, y & 0xff, (x >> 8) << 4 | (y >> 8));
}

inline raster::Bitmap positionBitmap(int width, int height) {
    raster::Bitmap b(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            b.setPixelColor(x, y, positionColor(x, y));
    }
    return b;
}


// A control that loads picture files as the saver does, with a folder to write them into.
inline constexpr raster::ColorRef kLoaderColor = 0x336699;  // the control's Color
struct Loader {
    Loader() {
        ensureQtApplication();
        control.setColor(kLoaderColor);
        control.setPictureDecoder(&decoder);
    }
    raster::Bitmap load(const std::string& path) {
        TPicture picture;
        LoadPictureFile(control, picture, path);
        return picture.bitmap();
    }

    picture::QtPictureDecoder decoder;
    TVantuscreen control;
    TempFolder folder;
};

}  // namespace transition::testing
