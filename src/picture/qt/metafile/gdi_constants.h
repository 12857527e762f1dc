/*
 * Gives names to the numeric values that GDI records carry, so the drawing code compares record
 * fields against named values instead of raw numbers. Nothing here has state or behaviour. The
 * values must equal the numbers written in WMF and EMF files, so renumbering any of them changes
 * how stored records are read.
 */
#pragma once

#include <cstdint>

// The Windows GDI values that WMF and EMF records carry.
namespace picture::metafile::gdi {

// The order matters: GdiContext treats every mode from MM_ISOTROPIC upwards as one whose window
// and viewport extents the file may set, and ignores extent changes below it.
enum MapMode : int {
    MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5,
    MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8,
};

enum BkMode : int { TRANSPARENT = 1, OPAQUE = 2 };
enum PolyFillMode : int { ALTERNATE = 1, WINDING = 2 };
enum ArcDirection : int { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };
enum GraphicsMode : int { GM_COMPATIBLE = 1, GM_ADVANCED = 2 };

// Text alignment flags.
constexpr std::uint32_t TA_UPDATECP = 1;
// The horizontal alignment is a field, not independent bits: TA_CENTER equals the mask and
// contains TA_RIGHT's bit. Compare (align & TA_HORIZONTAL_MASK) against a value, because a bare
// bit test for TA_RIGHT also matches centred text. Left alignment is the zero value.
constexpr std::uint32_t TA_RIGHT = 2;
constexpr std::uint32_t TA_CENTER = 6;
constexpr std::uint32_t TA_HORIZONTAL_MASK = 6;
// Likewise TA_BASELINE fills the vertical mask and includes TA_BOTTOM's bit, so (align &
// TA_BOTTOM) is also nonzero for baseline alignment. Top is the zero value.
constexpr std::uint32_t TA_BOTTOM = 8;
constexpr std::uint32_t TA_BASELINE = 24;
constexpr std::uint32_t TA_VERTICAL_MASK = 24;

// ExtTextOut options.
constexpr std::uint32_t ETO_OPAQUE = 0x0002;
constexpr std::uint32_t ETO_CLIPPED = 0x0004;
constexpr std::uint32_t ETO_GLYPH_INDEX = 0x0010;
constexpr std::uint32_t ETO_PDY = 0x2000;

// Pen styles (low nibble), end caps, joins and pen type.
enum PenStyle : std::uint32_t {
    PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
    PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8,
};
// The masks split one pen style word into fields. For example, 0x00012201 gives style PS_DASH, end
// cap PS_ENDCAP_FLAT, join PS_JOIN_MITER and the geometric bit. Round caps and round joins are the
// zero values, which makePen reaches through its default branches.
constexpr std::uint32_t PS_STYLE_MASK = 0x0000000F;
constexpr std::uint32_t PS_ENDCAP_SQUARE = 0x00000100;
constexpr std::uint32_t PS_ENDCAP_FLAT = 0x00000200;
constexpr std::uint32_t PS_ENDCAP_MASK = 0x00000F00;
constexpr std::uint32_t PS_JOIN_BEVEL = 0x00001000;
constexpr std::uint32_t PS_JOIN_MITER = 0x00002000;
constexpr std::uint32_t PS_JOIN_MASK = 0x0000F000;
constexpr std::uint32_t PS_GEOMETRIC = 0x00010000;

enum BrushStyle : std::uint32_t {
    // GdiContext::makeBrush tiles the stored image for BS_PATTERN and both DIB pattern styles
    // alike. BS_INDEXED and any unknown style fall back to a solid brush of the brush colour.
    BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_INDEXED = 4,
    BS_DIBPATTERN = 5, BS_DIBPATTERNPT = 6,
};
enum HatchStyle : std::uint32_t {
    // These values index, in this order, the table of Qt hatch styles in GdiContext::makeBrush. A
    // hatch value of 6 or more is drawn solid.
    HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};

// Colour usage of a bitmap's colour table.
enum DibColors : std::uint32_t { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };

// Binary raster operations of pens and brushes.
enum Rop2 : int {
    // GdiContext::modeForRop2 maps each of these to a Qt raster operation, with two exceptions.
    // R2_COPYPEN falls through to ordinary source-over painting, and R2_NOP makes preparePainter
    // skip drawing altogether.
    R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
    R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
    R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16,
};

// Ternary raster operations of the block transfers.
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t SRCPAINT = 0x00EE0086;
constexpr std::uint32_t SRCAND = 0x008800C6;
constexpr std::uint32_t SRCINVERT = 0x00660046;
constexpr std::uint32_t SRCERASE = 0x00440328;
constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
constexpr std::uint32_t NOTSRCERASE = 0x001100A6;
constexpr std::uint32_t MERGEPAINT = 0x00BB0226;
constexpr std::uint32_t PATCOPY = 0x00F00021;
constexpr std::uint32_t PATINVERT = 0x005A0049;
constexpr std::uint32_t DSTINVERT = 0x00550009;
constexpr std::uint32_t BLACKNESS = 0x00000042;
constexpr std::uint32_t WHITENESS = 0x00FF0062;

// Region combination modes.
enum RegionMode : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

// Points of a poly-draw.
constexpr std::uint8_t PT_CLOSEFIGURE = 0x01;
// The point types are not single bits: PT_MOVETO contains the PT_LINETO bit, and PT_CLOSEFIGURE
// can be or-ed onto a line or curve point. Mask off the close flag and compare the rest as a whole
// value.
constexpr std::uint8_t PT_LINETO = 0x02;
constexpr std::uint8_t PT_BEZIERTO = 0x04;
constexpr std::uint8_t PT_MOVETO = 0x06;

// Stock objects (EMF object indexes with the top bit set).
enum StockObject : std::uint32_t {
    WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
    NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8, OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13, DEVICE_DEFAULT_FONT = 14,
    DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17, DC_BRUSH = 18,
    DC_PEN = 19,
};
// An object index with this bit set names a stock object rather than a slot of the file's object
// table. For example, 0x80000007 selects BLACK_PEN, not table entry 7.
constexpr std::uint32_t STOCK_OBJECT_FLAG = 0x80000000;

}  // namespace picture::metafile::gdi
