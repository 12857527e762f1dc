// decode_pictures: the same picture files decoded by this system's decoders, to compare the
// Windows build's (WIC, GDI) with the Linux build's (Qt, our metafile player).
//   decode_pictures --metafiles FOLDER   writes the sample metafiles into FOLDER
//   decode_pictures OUT FILE...          writes each decoded FILE as OUT/<name>.raw: a line
//                                        "WIDTH HEIGHT\n", then the rows as BGRA bytes
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture/jpeg/jpeg_decoder.h"
#include "picture/metafile_writer.h"
#include "picture/picture_decoder.h"
#include "raster/bitmap.h"

#ifdef _WIN32
#include "picture/win32/wic_picture_decoder.h"
using PlatformDecoder = picture::WicPictureDecoder;
#else
#include <QGuiApplication>

#include "picture/qt/qt_picture_decoder.h"
using PlatformDecoder = picture::QtPictureDecoder;
#endif

namespace {

using namespace testsupport;

// Builds four sample metafiles in memory as name and byte pairs: two WMF and two EMF. Each writer
// chains its records, and finish() returns the bytes. In the WMF samples, selectObject refers to
// the pen and brush by the order they were created. In the EMF samples, the first argument of
// createPen and createBrush is the index that selectObject then uses.
std::vector<std::pair<std::string, Bytes>> sampleMetafiles() {
    const std::uint32_t red = colorRef(220, 30, 30), blue = colorRef(30, 60, 200),
                        green = colorRef(20, 160, 60);
    std::vector<std::pair<std::string, Bytes>> files;
    files.push_back({"shapes-placeable.wmf",
                     WmfWriter::placeable(0, 0, 1440, 960, 1440)
                         .createPen(0, 3, blue).createBrush(0, red)
                         .selectObject(0).selectObject(1)
                         .rectangle(100, 100, 700, 500).ellipse(600, 300, 1300, 900)
                         .polygon({{100, 900}, {400, 550}, {700, 900}})
                         .finish()});
    files.push_back({"lines-plain.wmf",
                     WmfWriter::plain().setWindowExt(200, 150)
                         .createPen(0, 1, green).selectObject(0)
                         .moveTo(0, 0).lineTo(199, 149).moveTo(0, 149).lineTo(199, 0)
                         .finish()});
    files.push_back({"shapes.emf",
                     EmfWriter(5000, 4000)
                         .createPen(1, 0, 4, blue).createBrush(2, 0, green)
                         .selectObject(1).selectObject(2)
                         .rectangle(20, 20, 100, 80).ellipse(90, 60, 180, 140)
                         .roundRect(10, 100, 80, 140, 20, 20)
                         .finish()});
    // The clip rectangle is set before the path is filled, so the triangle is cut to that
    // rectangle when it is painted.
    files.push_back({"path-clip.emf",
                     EmfWriter(4000, 3000)
                         .createBrush(1, 0, red).selectObject(1)
                         .intersectClipRect(20, 20, 130, 100)
                         .beginPath().moveTo(0, 0).lineTo(150, 30).lineTo(40, 110)
                         .closeFigure().endPath().fillPath()
                         .finish()});
    return files;
}

// Returns the text after the last dot, lowercased, or empty when there is no dot. For example,
// "photo.JPG" gives "jpg", so the format checks in decode ignore case.
std::string extension(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    std::string e = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char& c : e)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

// Cuts at the last slash or backslash, so both Windows and Linux paths work. For example,
// "C:\pics\a.png" gives "a.png".
std::string baseName(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// JPEG files go through the library's own decoder on both builds, and every other format goes
// through the platform decoder. Only the platform formats can therefore differ between builds. On
// success, bgra holds the rows top to bottom at four bytes a pixel.
bool decode(const std::string& path, std::vector<std::uint8_t>& bgra, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    const std::string e = extension(path);
    if (e == "jpg" || e == "jpeg") {
        raster::Bitmap bitmap;
        try {
            // The JPEG decoder reports failure by throwing, and any exception counts as not
            // decoded.
            picture::decodeJpegBytes(file, {}, bitmap);
        } catch (...) {
            return false;
        }
        width = bitmap.width();
        height = bitmap.height();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = bitmap.pixel(x, y);
                // The first three bytes of each bitmap pixel are copied as they stand, and a fully
                // opaque alpha is added.
                bgra.insert(bgra.end(), {p[0], p[1], p[2], 255});
            }
        return true;
    }
    PlatformDecoder decoder;
    picture::PixelBlock block;
    bool ok = false;
    // An extension not listed here leaves ok false, so the file is reported as not decoded.
    if (e == "wmf" || e == "emf")
        ok = decoder.decodeMetafile(file, 0xFFFFFF, block);
    else if (e == "png")
        ok = decoder.decodePicture(picture::PictureFormat::Png, file, block);
    else if (e == "gif")
        ok = decoder.decodePicture(picture::PictureFormat::Gif, file, block);
    else if (e == "bmp")
        ok = decoder.decodePicture(picture::PictureFormat::Bmp, file, block);
    else if (e == "ico")
        ok = decoder.decodePicture(picture::PictureFormat::Icon, file, block);
    if (!ok)
        return false;
    width = block.width;
    height = block.height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Each 32-bit word is split low byte first. For example, 0x11223344 is written as 44
            // 33 22 11.
            const std::uint32_t w = block.row(y)[x];
            bgra.insert(bgra.end(), {std::uint8_t(w), std::uint8_t(w >> 8),
                                     std::uint8_t(w >> 16), std::uint8_t(w >> 24)});
        }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Metafile mode needs exactly one folder and returns before any GUI application is made.
    if (argc == 3 && std::string(argv[1]) == "--metafiles") {
        for (const auto& [name, bytes] : sampleMetafiles()) {
            std::ofstream out(std::string(argv[2]) + "/" + name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        return 0;
    }
    // Anything shorter than an output folder plus one file is a usage error and exits with 2.
    if (argc < 3) {
        std::fprintf(stderr, "usage: decode_pictures OUT FILE... | --metafiles FOLDER\n");
        return 2;
    }
#ifndef _WIN32
    // Text in metafiles is drawn only with a GUI application; no screen is needed.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The application must exist before any decoding and lives until main returns.
    QGuiApplication app(argc, argv);
#endif
    int failures = 0;
    // The input files start at argv[2], because argv[1] is the output folder.
    for (int i = 2; i < argc; ++i) {
        std::vector<std::uint8_t> bgra;
        int width = 0, height = 0;
        // A file that fails is reported and counted, and the remaining files are still processed.
        if (!decode(argv[i], bgra, width, height)) {
            std::printf("%s: not decoded\n", baseName(argv[i]).c_str());
            ++failures;
            continue;
        }
        // The output keeps the input's extension. For example, a.png becomes OUT/a.png.raw, so
        // inputs with the same base name write to the same output file.
        std::ofstream out(std::string(argv[1]) + "/" + baseName(argv[i]) + ".raw",
                          std::ios::binary);
        out << width << ' ' << height << '\n';
        out.write(reinterpret_cast<const char*>(bgra.data()), std::streamsize(bgra.size()));
        std::printf("%s: %dx%d\n", baseName(argv[i]).c_str(), width, height);
    }
    // Exits with 1 when any file failed to decode, otherwise 0.
    return failures ? 1 : 0;
}
