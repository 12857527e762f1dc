// libFuzzer harness of the metafile player: any bytes, played onto a grey background.
#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

#include "picture/metafile.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Text needs the GUI application; the offscreen platform needs no display. It is never
    // destroyed: at exit Qt's thread storage is gone before static objects are.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    picture::MetafileImage image;
    if (picture::playMetafile(data, size, 0x808080, image)) {
        // A played picture is whole: every byte of it defined.
        std::uint32_t sum = 0;
        for (std::uint8_t b : image.bgr) sum += b;
        if (image.bgr.size() != std::size_t(image.width) * std::size_t(image.height) * 3 ||
            sum == 0xFFFFFFFF)
            __builtin_trap();
    }
    return 0;
}
