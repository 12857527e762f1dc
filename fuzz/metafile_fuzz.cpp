// libFuzzer harness of the metafile player: any bytes, played onto a grey background.
// Pictures are capped at 16,384 pixels, as image-format harnesses do.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

#include "picture/metafile.h"
#include "picture/qt/metafile/emf_player.h"
#include "picture/qt/metafile/metafile_limits.h"
#include "picture/qt/metafile/wmf_player.h"

namespace {

// Pictures of more than 16,384 pixels (128 x 128) are left out: the player draws them as it draws
// small ones, and filling hundreds of megabytes per input would slow the search a hundredfold.
// Below this size the buffers of one input also stay out of the sanitizer's mapped allocations,
// whose page faults otherwise took half the time.
constexpr std::int64_t kMaxFuzzPixels = std::int64_t(1) << 14;

bool tooLarge(const std::uint8_t* data, std::size_t size) {
    using namespace picture::metafile;
    const ByteReader file(data, size);
    try {
        QSize picture;
        if (looksLikeEmf(file))
            picture = readEmfLayout(file).frame.size;
        else if (looksLikeWmf(file))
            picture = readWmfLayout(file).frame.size;
        return std::int64_t(picture.width()) * picture.height() > kMaxFuzzPixels;
    } catch (const MetafileError&) {
        return false;  // the player turns it down as well
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Text needs the GUI application; the offscreen platform needs no display. It is never
    // destroyed: at exit Qt's thread storage is gone before static objects are.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (tooLarge(data, size))
        return 0;
    picture::MetafileImage image;
    if (picture::playMetafile(data, size, 0x808080, image)) {
        // A played picture is whole: every byte of it defined.
        std::uint32_t sum = 0;
        for (std::uint8_t b : image.bgr)
            sum += b;
        if (image.bgr.size() != std::size_t(image.width) * std::size_t(image.height) * 3 ||
            sum == 0xFFFFFFFF)
            __builtin_trap();
    }
    return 0;
}
