#pragma once

#include <QFont>
#include <QPaintDevice>

#include "picture/qt/metafile/gdi_objects.h"

namespace picture::metafile {

// The Qt font for a GDI font with an em height of `emPixels` picture pixels: the face name
// through the Windows family substitutes that captions use, the pitch and family as a style
// hint where the face is missing, weight and styles. The picture must be 96 dots per inch.
QFont qtFontFor(const GdiFont& font, double emPixels);

// Em height over cell height (ascent plus descent) of the font that qtFontFor picks on
// `device`, to turn GDI's positive (cell) heights into em heights.
double emPerCellHeight(const GdiFont& font, const QPaintDevice* device);

}  // namespace picture::metafile
