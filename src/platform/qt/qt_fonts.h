#pragma once

#include <QFont>

#include "platform/text_renderer.h"

namespace platform {

// Registers the fonts that carry Windows families under their own names (windowsFontFiles)
// and the stand-ins of the substitution table with Qt, once per process. Needs the
// QGuiApplication; later calls do nothing.
void registerWindowsFonts();

// The Qt font for a caption font: the family (substituted through the table), em height
// MulDiv(sizePoints, 96, 72) pixels as a Windows screen has it, times `pixelScale` (the
// desktop's scale, for text drawn in device pixels), and the styles. Emoji the faces lack come
// from the colour emoji face.
QFont qtFont(const FontSpec& spec, double pixelScale = 1.0);

}  // namespace platform
