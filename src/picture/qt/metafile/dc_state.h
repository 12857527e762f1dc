#pragma once

#include <QPointF>
#include <QRegion>
#include <QTransform>

#include <memory>

#include "picture/qt/metafile/gdi_objects.h"

namespace picture::metafile {

// The drawing state of a GDI device context, as SaveDC keeps it. Positions, origins and
// extents are in logical units except where noted; the clip region is in picture pixels.
struct DcState {
    int mapMode = gdi::MM_TEXT;
    QPointF windowOrg{0, 0};
    QPointF windowExt{1, 1};
    QPointF viewportOrg{0, 0};  // device units
    QPointF viewportExt{1, 1};  // device units
    QTransform world;           // EMF world transform (world to page space)
    int graphicsMode = gdi::GM_COMPATIBLE;

    ColorRef textColor = 0x000000;
    ColorRef bkColor = 0xFFFFFF;
    int bkMode = gdi::OPAQUE;
    std::uint32_t textAlign = 0;
    int polyFillMode = gdi::ALTERNATE;
    int rop2 = gdi::R2_COPYPEN;
    int arcDirection = gdi::AD_COUNTERCLOCKWISE;
    double charExtra = 0;  // logical units added after every character
    double miterLimit = 10;
    QPointF position;      // the current position
    QPointF brushOrigin;   // device units

    // Selected objects are copies: deleting a selected object leaves it in use, as in GDI.
    GdiPen pen;
    GdiBrush brush;
    GdiFont font;
    std::shared_ptr<GdiPalette> palette = defaultPalette();

    bool clipped = false;  // without a clip the whole picture is drawn on
    QRegion clip;
};

}  // namespace picture::metafile
