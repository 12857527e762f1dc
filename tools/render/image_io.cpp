#include "image_io.h"

#include <QImageReader>
#include <cstring>

namespace render {

std::optional<raster::Bitmap> loadPicture(const std::string& path) {
    QImageReader reader(QString::fromStdString(path));
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    image = image.convertToFormat(QImage::Format_BGR888);
    raster::Bitmap bitmap(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(bitmap.row(y), image.constScanLine(y), std::size_t(image.width()) * 3);
    }
    return bitmap;
}

QImage toImage(const raster::Bitmap& bitmap) {
    QImage image(bitmap.width(), bitmap.height(), QImage::Format_BGR888);
    for (int y = 0; y < bitmap.height(); ++y) {
        std::memcpy(image.scanLine(y), bitmap.row(y), std::size_t(bitmap.width()) * 3);
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

}  // namespace render
