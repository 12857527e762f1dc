#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <variant>
#include <vector>

#include "picture/qt/metafile/gdi_constants.h"

namespace picture::metafile {

// Colours stay in the files' COLORREF form (0x00BBGGRR, or a palette index with 0x01 in the
// top byte) until they are drawn, because a palette index means the palette selected then.
using ColorRef = std::uint32_t;

struct GdiPen {
    std::uint32_t style = gdi::PS_SOLID;  // style, end cap, join and type flags
    double width = 0;                     // logical units; 0 draws one pixel wide
    ColorRef color = 0;
    std::vector<double> dashes;           // PS_USERSTYLE lengths, logical units
    bool alwaysThin = false;              // an ExtCreatePen cosmetic pen: one pixel wide
    bool cosmetic() const { return alwaysThin || width <= 0; }
};

struct GdiBrush {
    std::uint32_t style = gdi::BS_SOLID;
    ColorRef color = 0xFFFFFF;
    std::uint32_t hatch = 0;
    // BS_PATTERN / BS_DIBPATTERN: the pattern; a one-bit pattern takes the text colour for its
    // 0 bits and the background colour for its 1 bits when drawn.
    std::shared_ptr<const QImage> pattern;
    bool monochrome = false;
};

struct GdiFont {
    double height = 0;        // logical units; < 0 em height, > 0 cell height, 0 default
    double width = 0;         // average character width, 0 for the natural width
    double escapement = 0;    // tenths of a degree, counter-clockwise
    int weight = 0;           // 0 default, 100..900
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 0;
    int pitchAndFamily = 0;
    QString faceName;
};

struct GdiPalette {
    std::vector<ColorRef> entries;
};

// Rectangles of a region, in the units its record states.
struct GdiRegion {
    std::vector<QRectF> rects;
};

using GdiObject = std::variant<std::monostate, GdiPen, GdiBrush, GdiFont,
                              std::shared_ptr<GdiPalette>, GdiRegion>;

// The object table of a playback. Slots are indexed as the records index them; index checks
// throw MetafileError, so no record can reach outside the table. Headers may declare tens of
// thousands of slots that a file never uses, so slots are stored only up to the highest one
// used; those past it are empty.
class ObjectTable {
public:
    explicit ObjectTable(std::size_t size);

    std::size_t size() const { return m_size; }
    // WMF: the object takes the lowest free slot, the table growing up to kMaxObjects.
    void insertLowestFree(GdiObject object);
    // EMF: the object takes slot `index`, which must lie inside the table.
    void put(std::size_t index, GdiObject object);
    // The object in slot `index` (inside the table), or null for an empty slot.
    const GdiObject* get(std::size_t index) const;
    GdiObject* get(std::size_t index);
    void remove(std::size_t index);

private:
    std::size_t m_size;
    std::vector<GdiObject> m_slots;
    // The empty stored slots, lowest first; kept from the first insertLowestFree on (EMF files,
    // which name their slots, never need it).
    std::set<std::size_t> m_free;
    bool m_freeKnown = false;
};

// The stock objects of GDI (EMF indexes with the top bit set); nullopt for unknown numbers.
std::optional<GdiObject> stockObject(std::uint32_t number);

// The palette selected when none is: the twenty static colours of the system palette.
const std::shared_ptr<GdiPalette>& defaultPalette();

}  // namespace picture::metafile
