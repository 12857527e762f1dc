#include "image_io.h"

#include <cstring>
#include <exception>

#include "picture/qt/qt_picture_decoder.h"
#include "transition/picture_loading.h"
#include "transition/vantuscreen.h"

namespace render {

std::optional<raster::Bitmap> loadPicture(const std::string& path) {
    // The saver's own loader, so the tool reads every format the saver reads, the same way;
    // transparent parts come out black, the colour the frames start from.
    static picture::QtPictureDecoder decoder;
    transition::TVantuscreen control;
    control.setColor(0x000000);
    control.setPictureDecoder(&decoder);
    transition::TPicture picture;
    try {
        transition::LoadPictureFile(control, picture, path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return picture.bitmap();
}

QImage toImage(const raster::Bitmap& bitmap) {
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_BGR888);
    for (int y = 0; y < bitmap.height(); ++y) {
        std::memcpy(image.scanLine(y), bitmap.row(y), std::size_t(bitmap.width()) * 3);
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

bool savePng(const QImage& image, const std::string& path) {
    // Qt maps quality q to zlib level (100 - q) * 9 / 91: 80 gives level 1.
    constexpr int kFastestCompression = 80;
    return image.save(QString::fromStdString(path), "PNG", kFastestCompression);
}

}  // namespace render
