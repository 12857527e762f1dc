#include "raster/region_cover.h"

#include <algorithm>
#include <bit>

namespace raster {
namespace {

using i64 = std::int64_t;

constexpr int kFirstSquare = 32;
// The grid stays this small however far the region reaches: its squares start larger.
constexpr i64 kMostSquares = i64(1) << 16;

int squaresOver(i64 pixels, i64 square) {
    return int((pixels + square - 1) / square);
}

// The grid: `columns` x `rows` marks, row by row.
struct Grid {
    std::vector<std::uint8_t>& marks;
    int columns;
    int rows;

    const std::uint8_t* row(int y) const { return marks.data() + std::size_t(y) * columns; }

    std::size_t runs() const {
        std::size_t count = 0;
        for (int y = 0; y < rows; ++y) {
            const std::uint8_t* m = row(y);
            for (int x = 0; x < columns; ++x)
                count += m[x] && (x == 0 || !m[x - 1]);
        }
        return count;
    }

    // Halves the grid each way: a square is marked when any of the four it replaces was. In
    // place, since each new mark is written before any later one reads.
    void coarsen() {
        const int newColumns = squaresOver(columns, 2), newRows = squaresOver(rows, 2);
        for (int y = 0; y < newRows; ++y) {
            for (int x = 0; x < newColumns; ++x) {
                std::uint8_t any = 0;
                for (int sy = 2 * y; sy < std::min(2 * y + 2, rows); ++sy)
                    for (int sx = 2 * x; sx < std::min(2 * x + 2, columns); ++sx)
                        any |= row(sy)[sx];
                marks[std::size_t(y) * newColumns + x] = any;
            }
        }
        columns = newColumns;
        rows = newRows;
    }
};

}  // namespace

void coverRegion(const Region& region, std::size_t mostRects, std::vector<std::uint8_t>& marks,
                 std::vector<Rect>& out) {
    const Region* const parts[] = {&region};
    coverRegions(parts, mostRects, marks, out);
}

void coverRegions(std::span<const Region* const> parts, std::size_t mostRects,
                  std::vector<std::uint8_t>& marks, std::vector<Rect>& out) {
    out.clear();
    std::size_t count = 0;
    Rect bounds;
    for (const Region* part : parts) {
        if (part->isEmpty())
            continue;
        const Rect b = part->bounds();
        bounds = count == 0
                     ? b
                     : Rect{std::min(bounds.left, b.left), std::min(bounds.top, b.top),
                            std::max(bounds.right, b.right), std::max(bounds.bottom, b.bottom)};
        count += part->rects().size();
    }
    if (count <= mostRects) {
        for (const Region* part : parts)
            out.insert(out.end(), part->rects().begin(), part->rects().end());
        return;
    }
    const i64 width = i64(bounds.right) - bounds.left, height = i64(bounds.bottom) - bounds.top;
    i64 square = kFirstSquare;
    int squareShift = std::countr_zero(std::uint64_t(kFirstSquare));
    while (i64(squaresOver(width, square)) * squaresOver(height, square) > kMostSquares) {
        square *= 2;
        ++squareShift;
    }
    Grid grid{marks, squaresOver(width, square), squaresOver(height, square)};
    marks.assign(std::size_t(grid.columns) * std::size_t(grid.rows), 0);
    // The square of a coordinate along one axis, counted from the bounds: a shift, as a
    // strewn region brings tens of thousands of rectangles.
    const auto at = [squareShift](int coordinate, int origin) {
        return int((i64(coordinate) - origin) >> squareShift);
    };
    for (const Region* part : parts) {
        for (const Rect& r : part->rects()) {
            const int first = at(r.left, bounds.left), last = at(r.right - 1, bounds.left);
            for (int y = at(r.top, bounds.top); y <= at(r.bottom - 1, bounds.top); ++y)
                std::fill_n(marks.begin() + std::ptrdiff_t(y) * grid.columns + first,
                            last - first + 1, std::uint8_t(1));
        }
    }
    while (grid.runs() > std::max<std::size_t>(mostRects, 1) &&
           (grid.columns > 1 || grid.rows > 1)) {
        grid.coarsen();
        square *= 2;
    }
    // Edges past the bounds are cut back to them.
    const auto edge = [&square](int origin, int squares, int limit) {
        return int(std::min<i64>(i64(origin) + squares * square, limit));
    };
    for (int y = 0; y < grid.rows; ++y) {
        const std::uint8_t* m = grid.row(y);
        const int top = edge(bounds.top, y, bounds.bottom);
        const int bottom = edge(bounds.top, y + 1, bounds.bottom);
        for (int x = 0; x < grid.columns;) {
            if (!m[x]) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < grid.columns && m[x])
                ++x;
            out.push_back({edge(bounds.left, first, bounds.right), top,
                           edge(bounds.left, x, bounds.right), bottom});
        }
    }
}

}  // namespace raster
