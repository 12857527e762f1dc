// Pictures through the Windows Imaging Component and metafiles through GDI: files written by
// the system's own encoders (and our metafile writer), decoded by the Windows decoders.
#include <gtest/gtest.h>
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <vector>

#include "picture/jpeg/jpeg_decoder.h"
#include "picture/metafile_writer.h"
#include "picture/picture_error.h"
#include "picture/win32/com_objects.h"
#include "picture/win32/wic_picture_decoder.h"

namespace {

using picture::win32::Com;
using testsupport::Bytes;

// Both sizes are even, so each quadrant is exactly 12 by 8 pixels.
constexpr int kWidth = 24;
constexpr int kHeight = 16;

// A picture with a colour of its own in each quadrant, as BGRA words; the top-left quadrant
// is transparent when `alpha`.
std::vector<std::uint32_t> quadrants(bool alpha) {
    // One word per pixel, in rows of kWidth.
    std::vector<std::uint32_t> words(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // q is 0 top-left, 1 top-right, 2 bottom-left and 3 bottom-right. For x = 15, y = 3: 1
            // + 0 = 1.
            const int q = (x >= kWidth / 2) + 2 * (y >= kHeight / 2);
            const std::uint32_t colours[] = {0xFFE01010, 0xFF10C020, 0xFF2020E0, 0xFFF0F0F0};
            words[y * kWidth + x] = q == 0 && alpha ? 0x00000000 : colours[q];
        }
    return words;
}

// The picture encoded by WIC in `container` format.
Bytes encode(const GUID& container, const std::vector<std::uint32_t>& words,
             const GUID& pixelFormat) {
    // The Com objects below are declared after com, so they are destroyed before it.
    picture::win32::ComScope com;
    Com<IWICImagingFactory> factory;
    Com<IStream> memory;
    Com<IWICBitmapEncoder> encoder;
    Com<IWICBitmapFrameEncode> frame;
    Com<IWICBitmap> source;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function that returns void.
    EXPECT_HRESULT_SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr,
                                                CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                                reinterpret_cast<void**>(factory.out())));
    // TRUE frees the stream's memory when the stream is released.
    EXPECT_HRESULT_SUCCEEDED(::CreateStreamOnHGlobal(nullptr, TRUE, memory.out()));
    EXPECT_HRESULT_SUCCEEDED(factory->CreateEncoder(container, nullptr, encoder.out()));
    EXPECT_HRESULT_SUCCEEDED(encoder->Initialize(memory.get(), WICBitmapEncoderNoCache));
    EXPECT_HRESULT_SUCCEEDED(encoder->CreateNewFrame(frame.out(), nullptr));
    EXPECT_HRESULT_SUCCEEDED(frame->Initialize(nullptr));
    EXPECT_HRESULT_SUCCEEDED(frame->SetSize(kWidth, kHeight));
    // SetPixelFormat takes a pointer and may replace the format with the nearest one the encoder
    // supports, so it gets a copy.
    GUID format = pixelFormat;
    EXPECT_HRESULT_SUCCEEDED(frame->SetPixelFormat(&format));
    if (pixelFormat == GUID_WICPixelFormat8bppIndexed) {
        // Indexed by hand on the picture's own colours, so that indexing loses nothing.
        std::vector<WICColor> colours(words.begin(), words.end());
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
        std::vector<BYTE> indices;
        for (std::uint32_t w : words)
            indices.push_back(BYTE(std::find(colours.begin(), colours.end(), w) - colours.begin()));
        Com<IWICPalette> palette;
        EXPECT_HRESULT_SUCCEEDED(factory->CreatePalette(palette.out()));
        EXPECT_HRESULT_SUCCEEDED(palette->InitializeCustom(colours.data(), UINT(colours.size())));
        EXPECT_HRESULT_SUCCEEDED(frame->SetPalette(palette.get()));
        // One byte per pixel: the stride is kWidth and the buffer size is 384 bytes.
        EXPECT_HRESULT_SUCCEEDED(factory->CreateBitmapFromMemory(
            kWidth, kHeight, GUID_WICPixelFormat8bppIndexed, kWidth, UINT(indices.size()),
            indices.data(), source.out()));
        // The source carries the same palette, so its indices mean the same colours to the frame.
        EXPECT_HRESULT_SUCCEEDED(source->SetPalette(palette.get()));
    } else {
        // Four bytes per pixel: a stride of 96 bytes and 1536 bytes in all.
        EXPECT_HRESULT_SUCCEEDED(factory->CreateBitmapFromMemory(
            kWidth, kHeight, GUID_WICPixelFormat32bppBGRA, kWidth * 4, UINT(words.size() * 4),
            reinterpret_cast<BYTE*>(const_cast<std::uint32_t*>(words.data())), source.out()));
    }
    EXPECT_HRESULT_SUCCEEDED(frame->WriteSource(source.get(), nullptr));
    EXPECT_HRESULT_SUCCEEDED(frame->Commit());
    EXPECT_HRESULT_SUCCEEDED(encoder->Commit());
    // After the commits the stream holds the whole file. Its size comes from Stat, and the
    // position is moved back to the start before reading.
    STATSTG stat{};
    memory->Stat(&stat, STATFLAG_NONAME);
    Bytes bytes(std::size_t(stat.cbSize.QuadPart));
    LARGE_INTEGER start{};
    memory->Seek(start, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    memory->Read(bytes.data(), ULONG(bytes.size()), &read);
    // Trimmed to what Read actually returned.
    bytes.resize(read);
    return bytes;
}

// row(y) yields that row's 32-bit words.
std::uint32_t at(const picture::PixelBlock& block, int x, int y) {
    return block.row(y)[x];
}

TEST(WicPicturesTest, LosslessFormatsComeBackExactly) {
    struct Case {
        const char* name;
        const GUID* container;
        const GUID* pixelFormat;
        picture::PictureFormat format;
        bool alpha;
    };
    // Only PNG keeps alpha here. BMP is written as 24-bit BGR and GIF through the palette, so
    // those cases use opaque pictures.
    const Case cases[] = {
        {"PNG", &GUID_ContainerFormatPng, &GUID_WICPixelFormat32bppBGRA,
         picture::PictureFormat::Png, true},
        {"BMP", &GUID_ContainerFormatBmp, &GUID_WICPixelFormat24bppBGR,
         picture::PictureFormat::Bmp, false},
        {"GIF", &GUID_ContainerFormatGif, &GUID_WICPixelFormat8bppIndexed,
         picture::PictureFormat::Gif, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint32_t> words = quadrants(c.alpha);
        const Bytes file = encode(*c.container, words, *c.pixelFormat);
        ASSERT_GT(file.size(), 20u);
        picture::WicPictureDecoder decoder;
        picture::PixelBlock block;
        ASSERT_TRUE(decoder.decodePicture(c.format, file, block));
        ASSERT_EQ(block.width, kWidth);
        ASSERT_EQ(block.height, kHeight);
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::uint32_t want = words[y * kWidth + x];
                const std::uint32_t got = at(block, x, y);
                // Where the source is transparent, only the alpha is compared, since colour under
                // zero alpha is not defined. Every other pixel must match its word exactly.
                differing += (want >> 24) == 0 ? (got >> 24) != 0 : got != want;
            }
        EXPECT_EQ(differing, 0);
        // Read only as the format it is asked for.
        const picture::PictureFormat other = c.format == picture::PictureFormat::Png
                                                 ? picture::PictureFormat::Gif
                                                 : picture::PictureFormat::Png;
        EXPECT_FALSE(decoder.decodePicture(other, file, block));
        // A failed decode leaves the block empty.
        EXPECT_TRUE(block.isEmpty());
        // A file cut short is refused, not shown with pixels it does not define.
        const Bytes cut(file.begin(), file.begin() + std::ptrdiff_t(file.size() / 3));
        EXPECT_FALSE(decoder.decodePicture(c.format, cut, block));
    }
}

// An APP1 segment with a little-endian TIFF header whose first directory holds Orientation.
Bytes exifSegment(int orientation) {
    Bytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                  std::uint8_t(orientation), 0, 0, 0, 0, 0, 0, 0};
    Bytes segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    // The length field counts itself and what follows, but not the two marker bytes. It is stored
    // big-endian: 10 + 26 = 36 bytes give 34, i.e. bytes 0 and 34.
    const std::size_t length = segment.size() - 2;
    segment[2] = std::uint8_t(length >> 8);
    segment[3] = std::uint8_t(length);
    return segment;
}

TEST(WicPicturesTest, JpegTurnedUprightByItsExifOrientation) {
    const std::vector<std::uint32_t> words = quadrants(false);
    Bytes file = encode(GUID_ContainerFormatJpeg, words, GUID_WICPixelFormat24bppBGR);
    ASSERT_GT(file.size(), 4u);
    raster::Bitmap stored;
    // Decoded once without orientation, to confirm the stored size is 24 by 16.
    picture::decodeJpegBytes(file, {}, stored);
    ASSERT_EQ(stored.width(), kWidth);
    ASSERT_EQ(stored.height(), kHeight);
    // Right after SOI: orientation 6, the picture turned a quarter clockwise to be upright.
    const Bytes app1 = exifSegment(6);
    // Inserted at offset 2, right after the two-byte start marker.
    file.insert(file.begin() + 2, app1.begin(), app1.end());
    raster::Bitmap upright;
    const picture::JpegDecodeResult result = picture::decodeJpegBytes(file, {}, upright);
    // A quarter turn swaps the sides: 24 by 16 becomes 16 by 24.
    EXPECT_EQ(result.uprightSize.width, kHeight);
    EXPECT_EQ(upright.width(), kHeight);
    EXPECT_EQ(upright.height(), kWidth);
    // The stored top-left quadrant (red-ish) is now at the top right.
    const std::uint8_t* corner = upright.pixel(kHeight - 2, 1);
    EXPECT_GT(corner[2], 180);
    EXPECT_LT(corner[1], 60);
    // Here a truncated file throws PictureError, whereas WicPictureDecoder reports failure by
    // returning false.
    EXPECT_THROW(picture::decodeJpegBytes(Bytes(file.begin(), file.begin() + 40), {}, upright),
                 picture::PictureError);
}

TEST(WicPicturesTest, MetafilesPlayedByGdiAtTheirOwnSize) {
    using testsupport::EmfWriter;
    using testsupport::WmfWriter;
    const std::uint32_t red = testsupport::colorRef(255, 0, 0);
    // 50.8 mm by 25.4 mm: 192 x 96 pixels at 96 dpi, the reference device's resolution.
    const Bytes emf = EmfWriter(5080, 2540).createBrush(1, 0, red).selectObject(1)
                          .createPen(2, 5, 0, 0).selectObject(2)
                          .rectangle(0, 0, 96, 96).finish();
    // Two inches by one at 1440 units per inch: 192 x 96 pixels.
    const Bytes wmf = WmfWriter::placeable(0, 0, 2880, 1440, 1440)
                          .setWindowOrg(0, 0).setWindowExt(2880, 1440).createBrush(0, red)
                          .selectObject(0).createPen(5, 0, 0).selectObject(1)
                          .rectangle(0, 0, 1440, 1440).finish();
    // Without its own window: played at its placeable bounds.
    const Bytes bare = WmfWriter::placeable(0, 0, 2880, 1440, 1440).createBrush(0, red)
                           .selectObject(0).createPen(5, 0, 0).selectObject(1)
                           .rectangle(0, 0, 1440, 1440).finish();
    // Each file must play at 192 by 96 on a white background.
    for (const Bytes* file : {&emf, &wmf, &bare}) {
        picture::WicPictureDecoder decoder;
        picture::PixelBlock block;
        ASSERT_TRUE(decoder.decodeMetafile(*file, 0xFFFFFF, block));
        EXPECT_EQ(block.width, 192);
        EXPECT_EQ(block.height, 96);
        // The rectangle covers the left half (96 of 192 pixels wide; 1440 of 2880 units in the WMF
        // files). x = 20 falls inside it and x = 170 outside.
        EXPECT_EQ(at(block, 20, 40), 0xFFFF0000u);   // inside the rectangle: red
        EXPECT_EQ(at(block, 170, 40), 0xFFFFFFFFu);  // outside: the background
    }
    picture::WicPictureDecoder decoder;
    picture::PixelBlock block;
    // Thirty bytes of a valid EMF, and 64 bytes of filler, are both refused.
    EXPECT_FALSE(decoder.decodeMetafile(Bytes(emf.begin(), emf.begin() + 30), 0, block));
    EXPECT_FALSE(decoder.decodeMetafile(Bytes(64, 0x55), 0, block));
}

}  // namespace
