#pragma once

#include <QImage>
#include <QString>
#include <vector>

#include "raster/bitmap.h"

namespace render {

// A grid of labelled thumbnails, each frame scaled to fit a fixed cell.
class ContactSheet {
public:
    void add(const raster::Bitmap& frame, const QString& label);
    QImage image() const;

private:
    struct Cell {
        QImage thumbnail;
        QString label;
    };
    std::vector<Cell> m_cells;
};

}  // namespace render
