// Putting the control on the screen: the view assembled in PaintBuffer, the picture's place,
// and the mapping of changed frame areas to the host window.
#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/canvas.h"
#include "raster/muldiv.h"
#include "transition/vantuscreen.h"

namespace transition {

using raster::MulDiv;
using raster::Rect;

namespace {

platform::PixelRect toPixelRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The colour of a view pixel (0xffRRGGBB) for a colour value (red in the low byte).
std::uint32_t viewColor(raster::ColorRef c) {
    return 0xff000000u | std::uint32_t(raster::redOf(c)) << 16 |
           std::uint32_t(raster::greenOf(c)) << 8 | std::uint32_t(raster::blueOf(c));
}

}  // namespace

Rect TCustomVantuscreen::FitRect(const Rect& src, const Rect& bounds) {
    const int sw = src.width();
    const int sh = src.height();
    const int bw = bounds.width();
    const int bh = bounds.height();
    // An empty source has no proportions to keep: it shrinks to the centre of the bounds.
    if (sw <= 0 || sh <= 0) {
        return Rect::fromOriginSize(bounds.left + bw / 2, bounds.top + bh / 2, 0, 0);
    }
    int w, h;
    if (double(bh) / sh > double(bw) / sw) {
        w = MulDiv(sw, bw, sw);
        h = MulDiv(sh, bw, sw);
    } else {
        w = MulDiv(sw, bh, sh);
        h = MulDiv(sh, bh, sh);
    }
    return Rect::fromSize(w, h).translated(bounds.left + (bw - w) / 2, bounds.top + (bh - h) / 2);
}

void TCustomVantuscreen::TileDraw(raster::Bitmap32& canvas, const Rect& r,
                                  const raster::Bitmap& graphic) {
    if (graphic.isEmpty()) return;
    raster::tileDraw(canvas, r, graphic);
}

void TCustomVantuscreen::CalcPictureRect() {
    if (m_screenBitmap.isEmpty()) return;
    m_pictureRect = m_screenBitmap.rect();
    if (m_center) {
        m_pictureRect.translate((m_width - m_pictureRect.width()) / 2,
                                (m_height - m_pictureRect.height()) / 2);
    }
}

void TCustomVantuscreen::InvalidateFrame(Rect r) {
    if (m_stretch) {
        const Rect t = m_stretchFine ? FitRect(m_pictureRect, ClientRect()) : ClientRect();
        const int pw = m_pictureRect.width();
        const int ph = m_pictureRect.height();
        r = Rect{t.left + MulDiv(r.left, t.width(), pw), t.top + MulDiv(r.top, t.height(), ph),
                 t.left + MulDiv(r.right, t.width(), pw), t.top + MulDiv(r.bottom, t.height(), ph)};
    } else {
        if (m_center) r.translate(m_pictureRect.left, m_pictureRect.top);
        r.left = std::max(r.left, m_pictureRect.left);
        r.top = std::max(r.top, m_pictureRect.top);
        r.right = std::min(r.right, m_pictureRect.right);
        r.bottom = std::min(r.bottom, m_pictureRect.bottom);
    }
    markViewChanged(r);
    if (m_destroying || !m_surface) return;
    r.translate(m_left, m_top);
    m_surface->invalidate(toPixelRect(r));
}

void TCustomVantuscreen::invalidateControl() {
    if (m_surface) m_surface->invalidateAll();
}

void TCustomVantuscreen::repaintMarked() {
    if (m_surface) m_surface->repaintNow();
}

void TCustomVantuscreen::PaintMessage(platform::PaintDevice* device, const Rect& clip) {
    const platform::PixelRect one = toPixelRect(clip);
    paintClips(device, {&one, 1});
}

void TCustomVantuscreen::PaintMessage(platform::PaintDevice* device, std::span<const Rect> clips) {
    std::vector<platform::PixelRect> pixelClips;
    pixelClips.reserve(clips.size());
    for (const Rect& clip : clips) pixelClips.push_back(toPixelRect(clip));
    paintClips(device, pixelClips);
}

void TCustomVantuscreen::paintClips(platform::PaintDevice* device,
                                    std::span<const platform::PixelRect> clips) {
    if (m_painting) return;
    if (m_surface && !m_surface->isUiThread()) return;
    m_painting = true;
    try {
        assembleView(clips);
        if (device) {
            const platform::ViewPixels view{
                reinterpret_cast<const std::uint32_t*>(m_paintBuffer.row(0)),
                m_paintBuffer.width(), m_paintBuffer.height(), m_paintBuffer.stride()};
            for (const platform::PixelRect& clip : clips) {
                const Rect r = Rect{clip.left, clip.top, clip.right, clip.bottom}.intersected(
                    m_paintBuffer.rect());
                if (r.isEmpty()) continue;
                device->drawView(view, toPixelRect(r), m_transparentPaint);
            }
        }
    } catch (...) {
        m_painting = false;
        throw;
    }
    m_painting = false;
}

TCustomVantuscreen::ViewLayout TCustomVantuscreen::viewLayout() const {
    return {m_width,
            m_height,
            m_pictureRect,
            m_screenBitmap.size(),
            m_color,
            m_stretch || (m_bgPicture.hasGraphic() && m_bgMode != bmNone),
            m_transparentPaint,
            m_transparentColor};
}

void TCustomVantuscreen::markViewChanged(const Rect& r) {
    if (m_viewChanged.isEmpty()) {
        m_viewChanged = r;
    } else if (!r.isEmpty()) {
        m_viewChanged = Rect{std::min(m_viewChanged.left, r.left), std::min(m_viewChanged.top, r.top),
                             std::max(m_viewChanged.right, r.right),
                             std::max(m_viewChanged.bottom, r.bottom)};
    }
}

void TCustomVantuscreen::assembleView(std::span<const platform::PixelRect> clips) {
    ++m_viewAssemblies;
    const Rect client = ClientRect();
    const ViewLayout layout = viewLayout();
    // The buffer holds the whole view as it stood at the last paint. Where only frame areas
    // have changed since, the paint's own rectangles and those areas are assembled again; a
    // view with a background or a stretched picture, or one whose layout changed, is
    // assembled whole.
    if (layout.wholeOnly || !m_viewAssembled || !(layout == m_assembledLayout)) {
        m_paintBuffer.resize(m_width, m_height);
        Paint(client);
    } else {
        bool changeCovered = m_viewChanged.isEmpty();
        for (const platform::PixelRect& clip : clips) {
            const Rect r = Rect{clip.left, clip.top, clip.right, clip.bottom}.intersected(client);
            if (r.isEmpty()) continue;
            Paint(r);
            if (!changeCovered && r.intersected(m_viewChanged) == m_viewChanged) changeCovered = true;
        }
        if (!changeCovered) Paint(m_viewChanged.intersected(client));
    }
    m_viewAssembled = true;
    m_assembledLayout = layout;
    m_viewChanged = Rect{};
}

void TCustomVantuscreen::Paint(const Rect& area) {
    const Rect r = ClientRect();
    const Rect a = area.intersected(r);
    if (a.isEmpty()) return;
    const auto fill = [&](const Rect& part) {
        const Rect f = part.intersected(a);
        if (!f.isEmpty()) raster::fillRect(m_paintBuffer, f, m_color);
    };

    // Where an opaque frame covers the view the fill would be overwritten at once, so only
    // what lies around it is filled.
    const bool frameCoversOwnArea = !m_screenBitmap.isEmpty() && !m_stretch;
    const bool hasBackground = m_bgPicture.hasGraphic() && m_bgMode != bmNone;
    if (frameCoversOwnArea && !hasBackground) {
        const Rect p = m_pictureRect.intersected(r);
        fill({r.left, r.top, r.right, p.top});
        fill({r.left, p.bottom, r.right, r.bottom});
        fill({r.left, p.top, p.left, p.bottom});
        fill({p.right, p.top, r.right, p.bottom});
    } else {
        fill(r);
    }

    // The background and the stretched picture are only ever drawn whole (a = r).
    if (hasBackground) {
        const raster::Bitmap& graphic = m_bgPicture.bitmap();
        switch (m_bgMode) {
            case bmTiled: TileDraw(m_paintBuffer, r, graphic); break;
            case bmStretched: raster::stretchCopy(m_paintBuffer, r, graphic, graphic.rect()); break;
            case bmCentered:
                raster::drawBitmap(m_paintBuffer,
                                   {(r.width() - graphic.width()) / 2,
                                    (r.height() - graphic.height()) / 2},
                                   graphic);
                break;
            case bmNone: break;
        }
    }

    if (!m_screenBitmap.isEmpty()) {
        if (!m_stretch) {
            const Rect p = m_pictureRect.intersected(a);
            raster::copyRect(m_paintBuffer, p.topLeft(), m_screenBitmap,
                             p.translated(-m_pictureRect.left, -m_pictureRect.top));
        } else {
            const Rect to = m_stretchFine ? FitRect(m_pictureRect, r) : r;
            raster::stretchCopy(m_paintBuffer, to, m_screenBitmap, m_screenBitmap.rect());
        }
    }

    if (m_transparentPaint) markTransparentPixels(a);
}

void TCustomVantuscreen::markTransparentPixels(const Rect& area) {
    // The alpha byte tells the screen which pixels to leave out; the colour bytes stay, so the
    // buffer still holds the whole view for the next transition's snapshot.
    const std::uint32_t key = viewColor(m_transparentColor) & 0x00ffffffu;
    for (int y = area.top; y < area.bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(m_paintBuffer.row(y));
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t rgb = row[x] & 0x00ffffffu;
            row[x] = rgb == key ? rgb : rgb | 0xff000000u;
        }
    }
}

void TCustomVantuscreen::SizeMessage(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The host confirms a size the control has already taken (AutoSize, setBounds).
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    if (m_picture.hasGraphic()) {
        CalcPictureRect();
        if (!m_screenBitmap.isEmpty() && !m_painting) invalidateControl();
    }
}

// --- property writes that repaint -----------------------------------------------------------

void TCustomVantuscreen::setCenter(bool on) {
    if (on == m_center) return;
    m_center = on;
    if (m_picture.hasGraphic()) {
        CalcPictureRect();
        if (!m_screenBitmap.isEmpty() && !m_painting) invalidateControl();
    }
}

void TCustomVantuscreen::setStretch(bool on) {
    if (on == m_stretch) return;
    m_stretch = on;
    if (!m_screenBitmap.isEmpty() && !m_painting) invalidateControl();
}

void TCustomVantuscreen::setStretchFine(bool on) {
    if (on == m_stretchFine) return;
    m_stretchFine = on;
    if (!m_screenBitmap.isEmpty() && !m_painting) invalidateControl();
}

void TCustomVantuscreen::setBgMode(TBackgroundMode mode) {
    if (mode == m_bgMode) return;
    m_bgMode = mode;
    if (m_bgPicture.hasGraphic() && !m_painting) invalidateControl();
}

void TCustomVantuscreen::setBgPicture(const raster::Bitmap& picture) {
    m_bgPicture.assign(picture);
    if (m_bgMode != bmNone && !m_painting) invalidateControl();
}

void TCustomVantuscreen::clearBgPicture() {
    m_bgPicture.clear();
    if (m_bgMode != bmNone && !m_painting) invalidateControl();
}

void TCustomVantuscreen::setColor(raster::ColorRef color) {
    if (color == m_color) return;
    m_color = color;
    if (!m_painting) invalidateControl();
}

void TCustomVantuscreen::setTransparentPaint(bool on) {
    if (on == m_transparentPaint) return;
    m_transparentPaint = on;
    if (!m_painting) invalidateControl();
}

void TCustomVantuscreen::setTransparentColor(raster::ColorRef color) {
    if (color == m_transparentColor) return;
    m_transparentColor = color;
    if (m_transparentPaint && !m_painting) invalidateControl();
}

}  // namespace transition
