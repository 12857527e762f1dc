/*
 * Decodes a JPEG held in memory into an upright three-byte-per-pixel bitmap. The file must start
 * with a start-of-image marker; it is then read by WIC through an in-memory stream, converted to
 * 32-bit BGRA and copied out without alpha. Finally it is turned by the EXIF orientation that
 * exifOrientationOf finds in the file's header segments. Every WIC failure passes through check,
 * so the function either returns a result or throws a PictureError.
 */
#include <wincodec.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "picture/jpeg/exif_orientation.h"
#include "picture/jpeg/jpeg_decoder.h"
#include "picture/picture_decoder.h"
#include "picture/picture_error.h"
#include "picture/win32/com_objects.h"

// JPEG through the Windows Imaging Component. WIC under Wine reports no metadata, so the EXIF
// orientation is read from the file's own APP1 segment. The picture is decoded at full size:
// WIC offers no DCT scaling that all its versions share.

namespace picture {
namespace {

using win32::Com;
using win32::ComScope;

// A failed HRESULT becomes a PictureError whose message starts with "JPEG: " and names the failing
// step; success returns with no effect.
void check(HRESULT result, const char* what) {
    if (FAILED(result))
        throw PictureError(std::string("JPEG: ") + what);
}

// The orientation in the first APP1 "Exif" segment before the image data; 1 without one.
int exifOrientationOf(std::span<const std::uint8_t> file) {
    std::size_t at = 2;  // after SOI
    // Each pass needs the marker pair and the two-byte length. A byte other than 0xFF where a
    // marker belongs ends the search with orientation 1.
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        const std::uint8_t marker = file[at + 1];
        if (marker == 0xDA || marker == 0xD9)
            break;  // start of scan or end of image: no more headers
        // Fill bytes advance by one and markers with no length field by two, so the next pass
        // lands on the following marker.
        if (marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += marker == 0xFF ? 1 : 2;
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker. With at = 2 and
        // length 16, the payload is 14 bytes at offset 6 and the next marker sits at 20.
        const std::size_t length = std::size_t(file[at + 2]) << 8 | file[at + 3];
        // A length below 2, or one running past the end, stops the search with orientation 1
        // rather than reading outside the span.
        if (length < 2 || at + 2 + length > file.size())
            break;
        const std::span<const std::uint8_t> data = file.subspan(at + 4, length - 2);
        if (marker == 0xE1 && data.size() >= 6 && std::memcmp(data.data(), "Exif\0\0", 6) == 0)
            return exifOrientation(data);
        at += 2 + length;
    }
    return 1;
}

}  // namespace

JpegDecodeResult decodeJpegBytes(std::span<const std::uint8_t> file, const JpegScaleGoal& goal,
                                 raster::Bitmap& bitmap, const std::atomic<bool>* cancel) {
    if (file.empty())
        throw PictureError("empty JPEG file");
    if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8 || file.size() > 0xFFFFFFFFu)
        throw PictureError("not a JPEG file");
    // Declared before every Com pointer, so those are released (in reverse order of declaration)
    // before COM is uninitialized for this thread.
    ComScope com;
    Com<IWICImagingFactory> factory;
    check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IWICImagingFactory, reinterpret_cast<void**>(factory.out())),
          "no imaging component");
    Com<IWICStream> stream;
    check(factory->CreateStream(stream.out()), "stream");
    check(stream->InitializeFromMemory(const_cast<BYTE*>(file.data()), DWORD(file.size())),
          "stream");
    Com<IWICBitmapDecoder> decoder;
    check(factory->CreateDecoderFromStream(stream.get(), &GUID_ContainerFormatJpeg,
                                           WICDecodeMetadataCacheOnDemand, decoder.out()),
          "not a JPEG file");
    Com<IWICBitmapFrameDecode> frame;
    check(decoder->GetFrame(0, frame.out()), "no picture");
    UINT width = 0, height = 0;
    check(frame->GetSize(&width, &height), "size");
    // Oversized frames are refused before any pixel buffer is allocated. The 65535 side limit also
    // keeps width * 4 within a UINT stride.
    if (width == 0 || height == 0 || width > 65535 || height > 65535 ||
        std::int64_t(width) * height > kMaxPicturePixels)
        throw PictureError("JPEG too large");
    Com<IWICFormatConverter> converter;
    check(factory->CreateFormatConverter(converter.out()), "converter");
    check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          "conversion");
    const UINT stride = width * 4;
    std::vector<BYTE> bgra(std::size_t(stride) * height);
    check(converter->CopyPixels(nullptr, stride, UINT(bgra.size()), bgra.data()),
          "damaged data");
    if (cancel && cancel->load())
        throw PictureError("JPEG: cancelled");

    const int orientation = exifOrientationOf(file);
    const raster::Size stored{int(width), int(height)};
    JpegDecodeResult result{orientedSize(stored, orientation), 1};
    (void)goal;
    raster::Bitmap decoded;
    decoded.resizeDiscarding(stored.width, stored.height);
    for (int y = 0; y < stored.height; ++y) {
        const BYTE* in = bgra.data() + std::size_t(y) * stride;
        std::uint8_t* out = decoded.row(y);
        // Keeps the first three bytes of each BGRA pixel in their order and drops the fourth.
        for (int x = 0; x < stored.width; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
    // The bitmap was decoded in stored orientation and is turned only here, which is why the
    // result's size came from orientedSize beforehand.
    takeUpright(std::move(decoded), orientation, bitmap);
    return result;
}

}  // namespace picture
