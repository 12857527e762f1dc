/*
 * Decodes raster pictures and metafiles on Windows into PixelBlocks of 32-bit pixels. A raster
 * file goes through the WIC decoder for the asked-for format: one frame is picked (by iconFrame
 * for icons, frame 0 otherwise), checked by sizeOf and converted to BGRA. A metafile is parsed by
 * emfOf or wmfOf only far enough to learn its picture size, then drawn by play into a DIB section
 * filled with the background colour. Each result owns its pixels through the shared vector that
 * blockOf stores, and each failure returns false with the output left empty.
 */
#include "picture/win32/wic_picture_decoder.h"

#include <wincodec.h>
#include <windows.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "picture/icon_file.h"
#include "picture/win32/com_objects.h"

namespace picture {
namespace {

using win32::Com;
using win32::ComScope;

constexpr double kMmPerInch = 25.4;
constexpr double kPictureDpi = 96.0;

// Pixels of `width` x `height` handed over with their own storage.
PixelBlock blockOf(std::shared_ptr<std::vector<std::uint32_t>> words, int width, int height) {
    // The stride is in bytes, four per pixel. Pixels point into the vector that storage keeps
    // alive, so the block stays valid after the caller's pointer is gone.
    PixelBlock block;
    block.width = width;
    block.height = height;
    block.stride = std::ptrdiff_t(width) * 4;
    block.pixels = words->data();
    block.storage = std::move(words);
    return block;
}

// A null container means no WIC codec is used for the format, and decodePicture then fails at
// once.
const GUID* containerOf(PictureFormat format) {
    switch (format) {
        case PictureFormat::Gif: return &GUID_ContainerFormatGif;
        case PictureFormat::Bmp: return &GUID_ContainerFormatBmp;
        case PictureFormat::Icon: return &GUID_ContainerFormatIco;
        case PictureFormat::Png: return &GUID_ContainerFormatPng;
        case PictureFormat::WebP: return nullptr;  // no codec in Wine 8; newer Windows has one
    }
    return nullptr;
}

// A failed GetSize counts as unusable, as does a side outside 1..65535 or an area over
// kMaxPicturePixels.
bool sizeOf(IWICBitmapFrameDecode* frame, UINT& width, UINT& height) {
    return SUCCEEDED(frame->GetSize(&width, &height)) && width > 0 && height > 0 &&
           width <= 65535 && height <= 65535 &&
           std::int64_t(width) * height <= kMaxPicturePixels;
}

// Of an icon's images the largest, then the deepest; the first of equals.
UINT iconFrame(IWICBitmapDecoder* decoder, std::span<const std::uint8_t> file) {
    UINT count = 0;
    // A failed GetFrameCount leaves count at 0, so frame 0 is returned.
    decoder->GetFrameCount(&count);
    const std::vector<int> depths = ico::imageBitDepths(file);
    UINT best = 0;
    std::int64_t bestArea = -1;
    int bestDepth = -1;
    for (UINT i = 0; i < count; ++i) {
        Com<IWICBitmapFrameDecode> frame;
        UINT width = 0, height = 0;
        if (FAILED(decoder->GetFrame(i, frame.out())) || !sizeOf(frame.get(), width, height))
            continue;
        const std::int64_t area = std::int64_t(width) * height;
        // Depths are indexed like the decoder's frames; a frame beyond the list counts as depth 0.
        const int depth = i < depths.size() ? depths[i] : 0;
        // Strict comparisons keep the first of equal frames. A 32x32 at 8 bits followed by a 32x32
        // at 32 bits picks the second; a later 48x48 at 4 bits would win on area alone.
        if (area > bestArea || (area == bestArea && depth > bestDepth)) {
            best = i;
            bestArea = area;
            bestDepth = depth;
        }
    }
    return best;
}

// Bytes of a little-endian file.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
std::int32_t s32(std::span<const std::uint8_t> b, std::size_t at) {
    // s32 and s16 reinterpret the little-endian bits as signed, so stored bytes FF FF read through
    // s16 give -1.
    return std::int32_t(u32(b, at));
}
std::int16_t s16(std::span<const std::uint8_t> b, std::size_t at) {
    return std::int16_t(b[at] | b[at + 1] << 8);
}

int pixels(double value) {
    // Rounds to the nearest whole pixel, with halves going away from zero.
    return int(std::lround(value));
}

// The metafile of the file and the picture size it is played at. A WMF is played by
// PlayMetaFile with the window set first to its placeable bounds (or its own first window
// extent), as programs that show placeable files do; its own records may set it again.
struct PlayableMetafile {
    // emfOf sets only emf and wmfOf sets only wmf; both null means the file could not be used.
    HENHMETAFILE emf = nullptr;
    HMETAFILE wmf = nullptr;
    RECT window{};  // a WMF's logical bounds
    // The picture size in pixels: the DIB size that decodeMetafile allocates and the viewport that
    // play draws into.
    int width = 0;
    int height = 0;
};

PlayableMetafile emfOf(std::span<const std::uint8_t> file) {
    PlayableMetafile m;
    // Anything shorter than 88 bytes, or with another first record type or signature, gives an
    // empty result that decodeMetafile rejects.
    if (file.size() < 88 || u32(file, 0) != 1 || u32(file, 40) != 0x464D4520)
        return m;
    // The frame, in hundredths of a millimetre, inclusive.
    const double widthMm = std::abs(s32(file, 32) - s32(file, 24)) / 100.0;
    const double heightMm = std::abs(s32(file, 36) - s32(file, 28)) / 100.0;
    // A frame 2540 hundredths across is 25.4 mm, which at 96 dots per inch gives 96 pixels.
    m.width = pixels(widthMm * kPictureDpi / kMmPerInch);
    m.height = pixels(heightMm * kPictureDpi / kMmPerInch);
    m.emf = ::SetEnhMetaFileBits(UINT(file.size()), file.data());
    return m;
}

PlayableMetafile wmfOf(std::span<const std::uint8_t> file) {
    PlayableMetafile m;
    std::size_t start = 0;
    double width = 0, height = 0;
    if (file.size() >= 22 && u32(file, 0) == 0x9AC6CDD7) {
        // The placeable header's units per inch; zero would divide by zero below, so such a file
        // is refused.
        const int units = file[14] | file[15] << 8;
        if (units == 0)
            return m;
        m.window = {s16(file, 6), s16(file, 8), s16(file, 10), s16(file, 12)};
        // Bounds 0..1440 at 1440 units per inch give 96 pixels.
        width = std::abs(m.window.right - m.window.left) * kPictureDpi / units;
        height = std::abs(m.window.bottom - m.window.top) * kPictureDpi / units;
        // The placeable header is 22 bytes, and the bytes handed to GDI start after it.
        start = 22;
    } else {
        // The first window extent of the records.
        std::size_t at = 18;
        // Records start after the 18-byte header. Each gives its size in 16-bit words at +0 and
        // its function at +4, so a record spans words * 2 bytes.
        while (at + 6 <= file.size()) {
            const std::uint32_t words = u32(file, at);
            const int function = file[at + 4] | file[at + 5] << 8;
            // A record under three words, one running past the end, or function 0 ends the walk;
            // width and height then stay 0 unless the extent was already found.
            if (words < 3 || at + std::size_t(words) * 2 > file.size() || function == 0)
                break;
            // The first parameter is read as the height and the second as the width. The window
            // then starts at 0,0 with that extent, so one logical unit maps to one pixel.
            if (function == 0x020C && words >= 5) {
                height = std::abs(s16(file, at + 6));
                width = std::abs(s16(file, at + 8));
                break;
            }
            at += std::size_t(words) * 2;
        }
        m.window = {0, 0, LONG(width), LONG(height)};
    }
    // At least the 18-byte header must follow any placeable one before the bytes go to GDI.
    if (file.size() < start + 18)
        return m;
    m.width = pixels(width);
    m.height = pixels(height);
    m.wmf = ::SetMetaFileBitsEx(UINT(file.size() - start), file.data() + start);
    return m;
}

bool play(HDC dc, const PlayableMetafile& m) {
    if (m.emf) {
        // An EMF is stretched into the whole picture rectangle.
        const RECT area{0, 0, m.width, m.height};
        return ::PlayEnhMetaFile(dc, m.emf, &area) != FALSE;
    }
    // RestoreDC undoes the mapping mode and the window and viewport changes, so the DC is left as
    // it was before the play.
    const int saved = ::SaveDC(dc);
    ::SetMapMode(dc, MM_ANISOTROPIC);
    ::SetWindowOrgEx(dc, m.window.left, m.window.top, nullptr);
    ::SetWindowExtEx(dc, m.window.right - m.window.left, m.window.bottom - m.window.top, nullptr);
    ::SetViewportOrgEx(dc, 0, 0, nullptr);
    ::SetViewportExtEx(dc, m.width, m.height, nullptr);
    const bool played = ::PlayMetaFile(dc, m.wmf) != FALSE;
    ::RestoreDC(dc, saved);
    return played;
}

}  // namespace

bool WicPictureDecoder::decodePicture(PictureFormat format, std::span<const std::uint8_t> file,
                                      PixelBlock& out) {
    out = {};
    const GUID* container = containerOf(format);
    // The DWORD bound matches InitializeFromMemory's length parameter.
    if (!container || file.empty() || file.size() > 0xFFFFFFFFu)
        return false;
    // ComScope comes first so the COM pointers declared after it are released before
    // CoUninitialize.
    ComScope com;
    Com<IWICImagingFactory> factory;
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(factory.out()))) ||
        FAILED(factory->CreateStream(stream.out())) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(file.data()), DWORD(file.size()))) ||
        FAILED(factory->CreateDecoder(*container, nullptr, decoder.out())) ||
        FAILED(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand)))
        return false;
    const UINT index = format == PictureFormat::Icon ? iconFrame(decoder.get(), file) : 0;
    Com<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
    if (FAILED(decoder->GetFrame(index, frame.out())) || !sizeOf(frame.get(), width, height))
        return false;
    Com<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.out())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                     WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return false;
    // width * height 32-bit words, so the row stride is width * 4 bytes and the buffer size is
    // four times the word count.
    auto words = std::make_shared<std::vector<std::uint32_t>>(std::size_t(width) * height);
    if (FAILED(converter->CopyPixels(nullptr, width * 4, UINT(words->size() * 4),
                                     reinterpret_cast<BYTE*>(words->data()))))
        return false;
    // A BMP's fourth byte means nothing: opaque, as the format's other decoders hand it over.
    if (format == PictureFormat::Bmp) {
        for (std::uint32_t& w : *words)
            w |= 0xFF000000u;
    }
    out = blockOf(std::move(words), int(width), int(height));
    return true;
}

bool WicPictureDecoder::decodeMetafile(std::span<const std::uint8_t> file,
                                       std::uint32_t background, PixelBlock& out) {
    out = {};
    if (file.size() < 18 || file.size() > 0xFFFFFFFFu)
        return false;
    // A first record type of 1 routes to the EMF parser; anything else is taken as a placeable or
    // plain WMF.
    PlayableMetafile m = u32(file, 0) == 1 ? emfOf(file) : wmfOf(file);
    if (!m.emf && !m.wmf)
        return false;
    // A zero size (a plain WMF with no window extent record) or an oversized one skips the DC. No
    // DIB is then made, and the function returns false after freeing the metafile.
    const bool sized = m.width > 0 && m.height > 0 &&
                       std::int64_t(m.width) * m.height <= kMaxPicturePixels;
    HDC dc = sized ? ::CreateCompatibleDC(nullptr) : nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = m.width;
    info.bmiHeader.biHeight = -m.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = dc ? ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    bool played = false;
    if (dib && bits) {
        HGDIOBJ old = ::SelectObject(dc, dib);
        // Only the low 24 bits of background reach the brush; its top byte is dropped.
        HBRUSH fill = ::CreateSolidBrush(COLORREF(background & 0xFFFFFF));
        const RECT area{0, 0, m.width, m.height};
        ::FillRect(dc, &area, fill);
        ::DeleteObject(fill);
        played = play(dc, m);
        ::GdiFlush();
        if (played) {
            auto words = std::make_shared<std::vector<std::uint32_t>>(
                std::size_t(m.width) * m.height);
            std::memcpy(words->data(), bits, words->size() * 4);
            // Every copied pixel gets 0xFF in its fourth byte, so the block is fully opaque.
            for (std::uint32_t& w : *words)
                w |= 0xFF000000u;
            out = blockOf(std::move(words), m.width, m.height);
        }
        ::SelectObject(dc, old);
    }
    if (dib)
        ::DeleteObject(dib);
    if (dc)
        ::DeleteDC(dc);
    // The metafile handles are freed on every path, including a failed play or an unsized picture.
    if (m.emf)
        ::DeleteEnhMetaFile(m.emf);
    if (m.wmf)
        ::DeleteMetaFile(m.wmf);
    return played;
}

}  // namespace picture
