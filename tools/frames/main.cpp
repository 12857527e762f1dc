// imagesaver-frames: the frames of every style between two built-in pictures, as checksums
// (one line per style and progress) and, with a file name, a contact sheet of all styles at
// half way as a BMP. No Qt, so the same frames can be compared between systems byte for byte.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "effects/effect_table.h"
#include "raster/bitmap.h"
#include "transition/frame_renderer.h"

namespace {

// Each style renders 160x120 frames, and the contact sheet is built from cells of the same size.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
// A fixed seed makes styles that use randomness give the same frames on every run.
constexpr std::uint32_t kSeed = 20240601;
// Progress runs from 0 to 100 in steps of 5, giving 21 frames and 21 checksum lines per style.
constexpr int kStep = 5;
// The sheet has 15 cells per row, one cell per style.
constexpr int kColumns = 15;

// Two pictures with edges and gradients in every direction, so that every style's geometry
// and blending shows in the bytes.
raster::Bitmap builtInPicture(bool second) {
    raster::Bitmap picture(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < kWidth; ++x, p += 3) {
            // The check pattern uses 20-pixel squares, which gives both pictures sharp edges. The
            // first picture inverts nothing; the second uses the opposite pair of check values, a
            // diagonal ramp and a ramp that runs the other way across x, so that no channel
            // matches between the two.
            const bool check = ((x / 20) + (y / 20)) % 2 == 0;
            if (!second) {
                p[0] = std::uint8_t(x * 255 / (kWidth - 1));
                p[1] = std::uint8_t(y * 255 / (kHeight - 1));
                p[2] = check ? 220 : 40;
            } else {
                p[0] = check ? 30 : 200;
                p[1] = std::uint8_t((x + y) * 255 / (kWidth + kHeight - 2));
                p[2] = std::uint8_t(255 - x * 255 / (kWidth - 1));
            }
        }
    }
    return picture;
}

std::uint64_t fnv1a(const raster::Bitmap& frame) {
    // This is 64-bit FNV-1a with its standard offset basis and prime. Only width * 3 bytes of each
    // row are hashed, so any padding in a row never affects the checksum.
    std::uint64_t hash = 14695981039346656037ull;
    for (int y = 0; y < frame.height(); ++y) {
        const std::uint8_t* p = frame.row(y);
        for (int i = 0; i < frame.width() * 3; ++i)
            hash = (hash ^ p[i]) * 1099511628211ull;
    }
    return hash;
}

void put16(std::string& out, unsigned v) {
    // Values are written little-endian, low byte first, as BMP headers are laid out.
    out += char(v & 0xFF);
    out += char(v >> 8 & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A 24-bit bottom-up BMP of `sheet`.
bool writeBmp(const raster::Bitmap& sheet, const std::string& path) {
    // BMP rows are padded to a multiple of 4 bytes. For example, a width of 5 gives 15 bytes, and
    // (15 + 3) & ~3 = 16.
    const std::uint32_t rowBytes = (std::uint32_t(sheet.width()) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * std::uint32_t(sheet.height());
    std::string out = "BM";
    // The header is a 14-byte file header plus a 40-byte info header, 54 bytes in all, which is
    // why the pixels start at offset 54.
    put32(out, 54 + imageBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, std::uint32_t(sheet.width()));
    put32(out, std::uint32_t(sheet.height()));
    put16(out, 1);
    put16(out, 24);
    // These six zero fields are compression, image size, the two resolutions, colours used and
    // important colours.
    for (int i = 0; i < 6; ++i)
        put32(out, 0);
    // Rows are written from the last to the first, because a positive height in a BMP means
    // bottom-up.
    for (int y = sheet.height() - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char*>(sheet.row(y)), std::size_t(sheet.width()) * 3);
        out.append(rowBytes - std::size_t(sheet.width()) * 3, '\0');
    }
    std::ofstream file(path, std::ios::binary);
    file.write(out.data(), std::streamsize(out.size()));
    return bool(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
    // Any argument that starts with '-' is refused, so a sheet name can never be taken for an
    // option.
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: imagesaver-frames [SHEET.bmp]\n");
        return 2;
    }
    const raster::Bitmap oldPicture = builtInPicture(false);
    const raster::Bitmap newPicture = builtInPicture(true);
    // The row count is rounded up. For example, with 31 styles, (31 + 14) / 15 = 3 rows.
    const int rows = (effects::kLastStyle + kColumns - 1) / kColumns;
    raster::Bitmap sheet(kColumns * kWidth, rows * kHeight);
    for (int style = 1; style <= effects::kLastStyle; ++style) {
        transition::FrameRenderer renderer(oldPicture, newPicture, style, kStep);
        // Every style starts from the same seed, so its checksums can be compared between runs and
        // between systems.
        renderer.begin(0, kSeed);
        for (int progress = 0; progress <= 100; progress += kStep) {
            const raster::Bitmap& frame = renderer.frameAt(progress);
            std::printf("%3d %3d %016llx\n", style, progress,
                        static_cast<unsigned long long>(fnv1a(frame)));
            // Only the half-way frame goes onto the sheet, in cell style - 1. The copy is clipped
            // to 160x120 in case a frame has another size.
            if (progress == 50) {
                const int cell = style - 1;
                for (int y = 0; y < frame.height() && y < kHeight; ++y) {
                    std::uint8_t* to = sheet.pixel((cell % kColumns) * kWidth,
                                                   (cell / kColumns) * kHeight + y);
                    std::copy_n(frame.row(y), std::min(frame.width(), kWidth) * 3, to);
                }
            }
        }
    }
    // The sheet is built even when no file name is given, but it is written only when one is.
    if (argc == 2 && !writeBmp(sheet, argv[1])) {
        std::fprintf(stderr, "imagesaver-frames: cannot write %s\n", argv[1]);
        return 2;
    }
    return 0;
}
