/*
 * Keeps a metafile's table of GDI object handles, and supplies the stock objects and the default
 * palette. The table has a logical size capped at kMaxObjects, and it stores slots only up to the
 * highest one written. Slots past that point read as empty, and empty slots hold std::monostate. A
 * list of free slots is built only when insertLowestFree first needs it. From then on, put and
 * remove keep that list up to date.
 */
#include "picture/qt/metafile/gdi_objects.h"

#include "picture/qt/metafile/metafile_limits.h"

namespace picture::metafile {

ObjectTable::ObjectTable(std::size_t size) : m_size(std::min(size, kMaxObjects)) {}

void ObjectTable::insertLowestFree(GdiObject object) {
    // The first call scans the stored slots for empty ones. Until then, put and remove skip the
    // free-list bookkeeping.
    if (!m_freeKnown) {
        for (std::size_t i = 0; i < m_slots.size(); ++i)
            if (std::holds_alternative<std::monostate>(m_slots[i])) m_free.insert(m_free.end(), i);
        m_freeKnown = true;
    }
    if (m_free.empty()) {
        // Every stored slot is taken: the first one past them, growing the table if need be.
        require(m_slots.size() < kMaxObjects, "object table full");
        // For example, a logical size of 4 with slots 0 to 3 all taken stores the object in slot 4
        // and widens the logical size to 5.
        m_slots.push_back(std::move(object));
        m_size = std::max(m_size, m_slots.size());
        return;
    }
    // Reuses the first index in the free list, which put and remove keep in step with the slots.
    std::size_t i = *m_free.begin();
    m_free.erase(m_free.begin());
    m_slots[i] = std::move(object);
}

void ObjectTable::put(std::size_t index, GdiObject object) {
    require(index < m_size, "object index outside the table");
    if (index >= m_slots.size()) {
        // Growing leaves the slots between the old end and `index` empty, so they join the free
        // list. For example, three stored slots and an index of 6 add slots 3, 4 and 5.
        if (m_freeKnown)
            for (std::size_t i = m_slots.size(); i < index; ++i) m_free.insert(m_free.end(), i);
        m_slots.resize(index + 1);
    }
    m_slots[index] = std::move(object);
    // Drops `index` from the free list in case it was already listed as free.
    if (m_freeKnown) m_free.erase(index);
}

const GdiObject* ObjectTable::get(std::size_t index) const {
    require(index < m_size, "object index outside the table");
    // Slots that were never written and slots that were emptied both read as no object.
    if (index >= m_slots.size()) return nullptr;
    const GdiObject& o = m_slots[index];
    return std::holds_alternative<std::monostate>(o) ? nullptr : &o;
}

GdiObject* ObjectTable::get(std::size_t index) {
    // Shares the bounds check and the lookup with the const overload.
    return const_cast<GdiObject*>(std::as_const(*this).get(index));
}

void ObjectTable::remove(std::size_t index) {
    require(index < m_size, "object index outside the table");
    if (index >= m_slots.size()) return;
    m_slots[index] = std::monostate{};
    if (m_freeKnown) m_free.insert(index);
}

// Builds a fresh object for a stock object number, or returns nothing for an unknown number.
std::optional<GdiObject> stockObject(std::uint32_t number) {
    using namespace gdi;
    auto brush = [](ColorRef c) { return GdiBrush{BS_SOLID, c, 0, nullptr, false}; };
    // Stock pens have a width of zero.
    auto pen = [](std::uint32_t style, ColorRef c) { return GdiPen{style, 0, c, {}, false}; };
    auto font = [](const char* face, double height, int weight, int pitch) {
        GdiFont f;
        f.faceName = QString::fromLatin1(face);
        f.height = height;
        f.weight = weight;
        f.pitchAndFamily = pitch;
        return f;
    };
    switch (number) {
    case WHITE_BRUSH: return brush(0xFFFFFF);
    case LTGRAY_BRUSH: return brush(0xC0C0C0);
    case GRAY_BRUSH: return brush(0x808080);
    case DKGRAY_BRUSH: return brush(0x404040);
    case BLACK_BRUSH: return brush(0x000000);
    case NULL_BRUSH: return GdiBrush{BS_NULL, 0, 0, nullptr, false};
    case WHITE_PEN: return pen(PS_SOLID, 0xFFFFFF);
    case BLACK_PEN: return pen(PS_SOLID, 0x000000);
    case NULL_PEN: return pen(PS_NULL, 0);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    // Pitch 1 makes qtFontFor choose a monospace hint. The value 2 used by the other stock fonts
    // falls through to its family switch and gives sans serif.
    case SYSTEM_FIXED_FONT: return font("Courier New", 16, 400, 1);
    case ANSI_VAR_FONT: return font("MS Sans Serif", 13, 400, 2);
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return font("System", 16, 700, 2);
    // Unlike the other stock fonts, this height is negative, which marks it as an em height rather
    // than a cell height.
    case DEFAULT_GUI_FONT: return font("MS Shell Dlg", -11, 400, 2);
    case DEFAULT_PALETTE: return defaultPalette();
    case DC_BRUSH: return brush(0xFFFFFF);
    case DC_PEN: return pen(PS_SOLID, 0x000000);
    default: return std::nullopt;
    }
}

const std::shared_ptr<GdiPalette>& defaultPalette() {
    // Built once, on first use, and every caller gets the same shared palette.
    static const std::shared_ptr<GdiPalette> palette = [] {
        auto p = std::make_shared<GdiPalette>();
        p->entries = {
            0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
            0xC0C0C0, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF,
            0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
        };
        return p;
    }();
    return palette;
}

}  // namespace picture::metafile
