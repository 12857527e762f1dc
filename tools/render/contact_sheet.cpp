/*
 * Collects frames one at a time, each shrunk to fit 192 x 144 with its aspect kept and stored with
 * its label. image() then lays the cells out row by row, up to 10 per row, on dark grey, with a
 * label strip under each thumbnail.
 */
#include "contact_sheet.h"

#include <QPainter>
#include <algorithm>

#include "image_io.h"

namespace render {
namespace {

constexpr int kThumbWidth = 192;
constexpr int kThumbHeight = 144;
constexpr int kLabelHeight = 18;
constexpr int kGap = 6;
constexpr int kColumns = 10;

}  // namespace

void ContactSheet::add(const raster::Bitmap& frame, const QString& label) {
    QImage image = toImage(frame);
    // A null image stays unscaled but still takes a cell, so later cells keep their places.
    if (!image.isNull()) {
        // No smoothing: the sheet shows the frames' own pixels, only fewer of them.
        image = image.scaled(kThumbWidth, kThumbHeight, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    m_cells.push_back({image, label});
}

QImage ContactSheet::image() const {
    const int count = int(m_cells.size());
    // 23 cells give 10 columns and 3 rows: 10 * 198 + 6 = 1986 wide and 3 * 168 + 6 = 510 high. No
    // cells give a blank 1 x 1 grid.
    const int columns = std::max(1, std::min(kColumns, count));
    const int rows = std::max(1, (count + columns - 1) / columns);
    const int cellWidth = kThumbWidth + kGap;
    const int cellHeight = kThumbHeight + kLabelHeight + kGap;
    QImage sheet(columns * cellWidth + kGap, rows * cellHeight + kGap, QImage::Format_RGB888);
    sheet.fill(QColor(48, 48, 48));
    QPainter painter(&sheet);
    painter.setPen(Qt::white);
    for (int i = 0; i < count; ++i) {
        const int x = kGap + (i % columns) * cellWidth;
        const int y = kGap + (i / columns) * cellHeight;
        const Cell& cell = m_cells[std::size_t(i)];
        painter.drawImage(x, y, cell.thumbnail);
        painter.drawText(QRect(x, y + kThumbHeight, kThumbWidth, kLabelHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, cell.label);
    }
    return sheet;
}

}  // namespace render
