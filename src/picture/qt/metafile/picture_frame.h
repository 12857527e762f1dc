#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QTransform>

namespace picture::metafile {

// Where a metafile is played: the picture's size in pixels, the rectangle of the metafile's
// device space that the picture shows, and the device resolution for the fixed map modes.
struct PictureFrame {
    QSize size;
    QRectF deviceBounds;
    QPointF deviceUnitsPerMm;

    // Device units to picture pixels: deviceBounds onto (0, 0, width, height).
    QTransform deviceToImage() const {
        const double sx = size.width() / deviceBounds.width();
        const double sy = size.height() / deviceBounds.height();
        return QTransform(sx, 0, 0, sy, -deviceBounds.left() * sx, -deviceBounds.top() * sy);
    }
};

// A picture size from a size in pixels at 96 dots per inch: rounded, at least 1 x 1, and
// scaled down (keeping its shape) to fit kMaxPictureSide and kMaxPictureArea. Throws
// MetafileError for sizes that are not finite or not positive.
QSize pictureSize(double width, double height);

// Millimetres per inch and the screen resolution that picture sizes are given at.
constexpr double kMmPerInch = 25.4;
constexpr double kPictureDpi = 96;

}  // namespace picture::metafile
