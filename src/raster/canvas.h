#pragma once

#include "raster/bitmap.h"
#include "raster/pixel_view.h"
#include "raster/region.h"

namespace raster {

// Canvas operations. Every one clips its rectangles to both bitmaps first and never reads or
// writes outside them; a rectangle that is empty after clipping draws nothing. Where source
// and destination are both 24-bit they may be the same bitmap: the result is then as if the
// source had been read in full first (through a scratch buffer that is reused, so a warm frame
// allocates nothing). The View32 forms (a Bitmap32 is one) convert B,G,R to 0xffRRGGBB as they
// copy. The View24 forms draw into pixels held elsewhere, which must not overlap the source.

void fillRect(Bitmap& dst, const Rect& r, ColorRef color);
void fillRect(View24 dst, const Rect& r, ColorRef color);
void fillRect(View32 dst, const Rect& r, ColorRef color);

// Plain copy of `from` of src to `to` in dst. dst and src may be the same bitmap; the result is
// then as if the source had been read in full before the destination was written.
void copyRect(Bitmap& dst, Point to, const Bitmap& src, const Rect& from);
void copyRect(View24 dst, Point to, const Bitmap& src, const Rect& from);
void copyRect(View32 dst, Point to, const Bitmap& src, const Rect& from);
// The whole of src at `to`.
void drawBitmap(Bitmap& dst, Point to, const Bitmap& src);
void drawBitmap(View24 dst, Point to, const Bitmap& src);
void drawBitmap(View32 dst, Point to, const Bitmap& src);

// Stretched copy without smoothing (each destination pixel takes the nearest source sample),
// in the form of the platform's StretchBlt: destination origin and signed extents, source
// origin and extents. A negative destination extent mirrors the copy along that axis, with the
// origin as the edge just outside the mirrored area: dw < 0 covers dx + dw <= x < dx. Along
// each axis the destination pixel i steps from its origin takes the source pixel
// floor((i + 1/2) * |sw| / |dw|) steps from the source's origin, in the source's direction (so a
// negative source extent mirrors too). Destination pixels whose source sample lies outside src
// are left unchanged. dst and src may be the same bitmap. The Rect forms pass the signed
// extents of `to` and `from`, so an inverted rectangle mirrors.
void stretchCopy(Bitmap& dst, int dx, int dy, int dw, int dh, const Bitmap& src, int sx, int sy,
                 int sw, int sh);
void stretchCopy(Bitmap& dst, const Rect& to, const Bitmap& src, const Rect& from);
void stretchCopy(View24 dst, const Rect& to, const Bitmap& src, const Rect& from);
void stretchCopy(View32 dst, const Rect& to, const Bitmap& src, const Rect& from);

// src drawn with its top-left corner at `to`, changing only the pixels inside `clip`
// (in dst's coordinates).
void copyThroughRegion(Bitmap& dst, Point to, const Bitmap& src, const Region& clip);

// src drawn at `to`, leaving the pixels of colour `transparent` in src out.
void copyTransparent(Bitmap& dst, Point to, const Bitmap& src, ColorRef transparent);

// tile drawn repeatedly from r's top-left corner, rows and columns of (r size / tile size) + 1
// copies (none when that count is not positive); the last row and column may reach past r
// (only dst's edges cut them). An empty tile draws nothing.
void tileDraw(Bitmap& dst, const Rect& r, const Bitmap& tile);
void tileDraw(View24 dst, const Rect& r, const Bitmap& tile);
void tileDraw(View32 dst, const Rect& r, const Bitmap& tile);

// Fills the pixels of `region` from `pattern`, repeated from dst's origin (a brush pattern).
void patternFill(Bitmap& dst, const Region& region, const Bitmap& pattern);

}  // namespace raster
