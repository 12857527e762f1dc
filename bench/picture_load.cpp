// Loading and composing pictures as the slideshow does, against libjpeg-turbo on its own.
//
// The photo: a 4000 x 3000 JPEG (quality 90, 4:2:0, smooth colour fields with fine noise, about
// the entropy of a camera picture) for a 1920 x 1080 control in the default shrink-to-fit mode:
// the loader decodes it at 1/2 (2000 x 1500, the smallest DCT scale that still covers the
// fitted 1440 x 1080) and fits, pads and keeps it. libjpeg-turbo's own decode of the same file
// at 1/2 (what `djpeg -scale 1/2` does, file reading included) is the mark to meet; the
// full-size decode shows what the reduced scale saves.
//
// Also: a 1920 x 1080 24-bit BMP and a 600 x 400 GIF through LoadFromFile (Qt's readers behind
// the file checks). The GIF's LZW data is written with a clear code every few pixels, so it
// holds more codes than a typical encoder's output: a pessimistic figure.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <QGuiApplication>

#include "picture/qt/qt_picture_decoder.h"
#include "support/picture_writers.h"
#include "platform/memory_policy.h"
#include "picture/jpeg/jpeg_decoder.h"
#include "transition/picture_loading.h"
#include "transition/vantuscreen.h"

namespace {

namespace fs = std::filesystem;
using picture_writers::Bytes;
using picture_writers::bmpOf;
using picture_writers::put16;
using picture_writers::put32;

Bytes jpegOf(const raster::Bitmap& bitmap) { return picture_writers::jpegFile(bitmap, {}, 90); }

void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Colour fields that change slowly across the picture, with a little pixel noise on top.
raster::Bitmap photoLike(int width, int height) {
    raster::Bitmap b(width, height);
    std::uint32_t state = 1;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = b.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 28) - 8;
            const double u = x / double(width), v = y / double(height);
            p[0] =
                std::uint8_t(std::clamp(int(128 + 100 * std::sin(7 * u + 3 * v)) + noise, 0, 255));
            p[1] =
                std::uint8_t(std::clamp(int(128 + 90 * std::cos(5 * v - 2 * u)) + noise, 0, 255));
            p[2] =
                std::uint8_t(std::clamp(int(128 + 80 * std::sin(11 * u * v + 1)) + noise, 0, 255));
        }
    }
    return b;
}




// 256 colours; 9-bit codes with a clear code before the table would widen them.
Bytes gifOf(int width, int height) {
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    put16(b, std::uint32_t(width));
    put16(b, std::uint32_t(height));
    b.push_back(0xf7);
    b.push_back(0);
    b.push_back(0);
    for (int i = 0; i < 256; ++i)
        b.insert(b.end(), {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)});
    b.push_back(0x2c);
    put16(b, 0);
    put16(b, 0);
    put16(b, std::uint32_t(width));
    put16(b, std::uint32_t(height));
    b.push_back(0);
    b.push_back(8);
    Bytes data;
    std::uint32_t bits = 0;
    int count = 0;
    auto code = [&](int c) {
        bits |= std::uint32_t(c) << count;
        count += 9;
        while (count >= 8) {
            data.push_back(std::uint8_t(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    code(256);
    int sinceClear = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            code((x / 8 + y / 8) & 0xff);
            if (++sinceClear == 250) {
                code(256);
                sinceClear = 0;
            }
        }
    }
    code(257);
    if (count > 0)
        data.push_back(std::uint8_t(bits));
    for (std::size_t i = 0; i < data.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - i);
        b.push_back(std::uint8_t(n));
        b.insert(b.end(), data.begin() + std::ptrdiff_t(i), data.begin() + std::ptrdiff_t(i + n));
    }
    b.push_back(0);
    b.push_back(0x3b);
    return b;
}

struct Files {
    Files() {
        std::string pattern = (fs::temp_directory_path() / "picture-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        photo = folder + "/photo.jpg";
        bmp = folder + "/frame.bmp";
        gif = folder + "/picture.gif";
        writeFile(photo, jpegOf(photoLike(4000, 3000)));
        writeFile(bmp, bmpOf(photoLike(1920, 1080)));
        writeFile(gif, gifOf(600, 400));
    }
    ~Files() { fs::remove_all(folder); }

    std::string folder, photo, bmp, gif;
};

Files& files() {
    static Files instance;
    return instance;
}

// libjpeg-turbo alone: the file read through stdio and decoded at 1/denominator into one
// buffer of BGR rows, as djpeg does.
void libjpegDecode(const std::string& path, unsigned denominator, std::vector<std::uint8_t>& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        std::abort();
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = 1;
    cinfo.scale_denom = denominator;
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = std::size_t(cinfo.output_width) * 3;
    out.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
}

// A control as the full-screen slideshow has it: 1920 x 1080, not following its picture.
struct Screen {
    Screen() {
        control.setAutoSize(false);
        control.setBounds(0, 0, 1920, 1080);
        control.setColor(0x000000);
        control.setPictureDecoder(&decoder);
    }
    picture::QtPictureDecoder decoder;
    transition::TVantuscreen control;
};

void BM_LoadAndComposeJpeg4000x3000For1920x1080(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        screen.control.LoadFromFile(files().photo);
        benchmark::DoNotOptimize(screen.control.Picture().bitmap().row(0));
    }
    if (screen.control.Picture().width() != 1440 + 3 && screen.control.Picture().width() != 1440) {
        state.SkipWithError("unexpected picture size");
    }
}
BENCHMARK(BM_LoadAndComposeJpeg4000x3000For1920x1080)->Unit(benchmark::kMillisecond);

void BM_LibjpegDecodeHalf(benchmark::State& state) {
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        libjpegDecode(files().photo, 2, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LibjpegDecodeHalf)->Unit(benchmark::kMillisecond);

void BM_LoadJpegHalf(benchmark::State& state) {
    raster::Bitmap bitmap;
    for (auto _ : state) {
        picture::decodeJpegFile(
            files().photo,
            [](raster::Size) {
                return raster::Size{1440, 1080};
            },
            bitmap);
        benchmark::DoNotOptimize(bitmap.row(0));
    }
}
BENCHMARK(BM_LoadJpegHalf)->Unit(benchmark::kMillisecond);

void BM_LibjpegDecodeFull(benchmark::State& state) {
    std::vector<std::uint8_t> out;
    for (auto _ : state) {
        libjpegDecode(files().photo, 1, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_LibjpegDecodeFull)->Unit(benchmark::kMillisecond);

void BM_LoadJpegFull(benchmark::State& state) {
    raster::Bitmap bitmap;
    for (auto _ : state) {
        picture::LoadJpegToBitmap(bitmap, files().photo);
        benchmark::DoNotOptimize(bitmap.row(0));
    }
}
BENCHMARK(BM_LoadJpegFull)->Unit(benchmark::kMillisecond);

void BM_LoadAndComposeBmp1920x1080(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        screen.control.LoadFromFile(files().bmp);
        benchmark::DoNotOptimize(screen.control.Picture().bitmap().row(0));
    }
}
BENCHMARK(BM_LoadAndComposeBmp1920x1080)->Unit(benchmark::kMillisecond);

void BM_LoadAndComposeGif600x400(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        screen.control.LoadFromFile(files().gif);
        benchmark::DoNotOptimize(screen.control.Picture().bitmap().row(0));
    }
}
BENCHMARK(BM_LoadAndComposeGif600x400)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt's image plugins (icons, WebP) want an application object; GIF and BMP do not, but the
    // saver always has one.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    platform::ReturnLargeBlocksToTheSystem();  // as the saver program does
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    files();
    std::printf("photo: %s (%lld bytes)\n", files().photo.c_str(),
                static_cast<long long>(fs::file_size(files().photo)));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
