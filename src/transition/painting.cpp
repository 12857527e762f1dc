// Putting the control on the screen: the view assembled straight into the host's surface (or
// a rectangle at a time aside), the picture's place, the snapshot of the view a transition
// starts from, and the mapping of changed frame areas to the host window.
#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/canvas.h"
#include "raster/muldiv.h"
#include "raster/view_capture.h"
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

template <class View>
void TCustomVantuscreen::TileDraw(View canvas, const Rect& r, const raster::Bitmap& graphic) {
    if (graphic.isEmpty()) return;
    raster::tileDraw(canvas, r, graphic);
}

void TCustomVantuscreen::CalcPictureRect() {
    if (m_screenBitmap.isEmpty()) return;
    m_pictureRect = pictureRectFor(m_screenBitmap.size());
}

Rect TCustomVantuscreen::pictureRectFor(raster::Size size) const {
    Rect r = Rect::fromSize(size.width, size.height);
    if (m_center) r.translate((m_width - r.width()) / 2, (m_height - r.height()) / 2);
    return r;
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
    m_viewPainted = true;
    try {
        ++m_viewAssemblies;
        if (device) presentView(*device, clips);
    } catch (...) {
        m_painting = false;
        throw;
    }
    m_painting = false;
}

void TCustomVantuscreen::presentView(platform::PaintDevice& device,
                                     std::span<const platform::PixelRect> clips) {
    const Rect client = ClientRect();
    // Pixels left out by transparency are the host's to draw, so such a view goes through
    // drawView.
    const platform::ViewSurface surface =
        m_transparentPaint ? platform::ViewSurface{} : device.viewSurface();
    if (surface.pixels) {
        const raster::View32 target(reinterpret_cast<std::uint8_t*>(surface.pixels),
                                    surface.width, surface.height, surface.stride);
        for (const platform::PixelRect& clip : clips) {
            const Rect r = Rect{clip.left, clip.top, clip.right, clip.bottom}
                               .intersected(client)
                               .intersected(target.rect());
            if (!r.isEmpty()) Paint(target.part(r), r);
        }
        return;
    }
    // Each rectangle assembled aside in strips of rows, through a buffer of at most about
    // kAsideBytes that lives for this paint only: a full-screen paint faults in no screen-sized
    // buffer, and each strip is still in the cache when the host copies it (it stays under
    // the size from which the raster layer's copies write around the cache).
    constexpr std::ptrdiff_t kAsideBytes = std::ptrdiff_t(1) << 19;
    raster::Bitmap32 aside;
    for (const platform::PixelRect& clip : clips) {
        const Rect r = Rect{clip.left, clip.top, clip.right, clip.bottom}.intersected(client);
        if (r.isEmpty()) continue;
        const int rows =
            int(std::clamp<std::ptrdiff_t>(kAsideBytes / (std::ptrdiff_t(r.width()) * 4), 1,
                                           r.height()));
        for (int top = r.top; top < r.bottom; top += rows) {
            const Rect strip{r.left, top, r.right, std::min(top + rows, r.bottom)};
            aside.resizeDiscarding(strip.width(), strip.height());
            Paint(raster::View32(aside), strip);
            if (m_transparentPaint) markTransparentPixels(aside);
            const platform::ViewPixels view{reinterpret_cast<const std::uint32_t*>(aside.row(0)),
                                            strip.left,
                                            strip.top,
                                            strip.width(),
                                            strip.height(),
                                            aside.stride()};
            device.drawView(view, toPixelRect(strip), m_transparentPaint);
        }
    }
}

template <class View>
void TCustomVantuscreen::Paint(View dst, const Rect& area) const {
    // dst holds exactly `area` of the view: every part is drawn where it lies in the control,
    // moved by the area's corner, and clipped to dst. Each pixel is thus the same whatever the
    // area, as if the whole view had been assembled.
    const Rect r = ClientRect();
    const int ox = -area.left;
    const int oy = -area.top;
    const auto fill = [&](const Rect& part) {
        if (!part.isEmpty()) raster::fillRect(dst, part.translated(ox, oy), m_color);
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

    if (hasBackground) {
        const raster::Bitmap& graphic = m_bgPicture.bitmap();
        switch (m_bgMode) {
            case bmTiled: TileDraw(dst, r.translated(ox, oy), graphic); break;
            case bmStretched:
                raster::stretchCopy(dst, r.translated(ox, oy), graphic, graphic.rect());
                break;
            case bmCentered:
                raster::drawBitmap(dst,
                                   {(r.width() - graphic.width()) / 2 + ox,
                                    (r.height() - graphic.height()) / 2 + oy},
                                   graphic);
                break;
            case bmNone: break;
        }
    }

    if (!m_screenBitmap.isEmpty()) {
        if (!m_stretch) {
            raster::drawBitmap(dst, {m_pictureRect.left + ox, m_pictureRect.top + oy},
                               m_screenBitmap);
        } else {
            const Rect to = m_stretchFine ? FitRect(m_pictureRect, r) : r;
            raster::stretchCopy(dst, to.translated(ox, oy), m_screenBitmap,
                                m_screenBitmap.rect());
        }
    }
}

void TCustomVantuscreen::markTransparentPixels(raster::Bitmap32& view) const {
    // The alpha byte tells the screen which pixels to leave out.
    const std::uint32_t key = viewColor(m_transparentColor) & 0x00ffffffu;
    for (int y = 0; y < view.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(view.row(y));
        for (int x = 0; x < view.width(); ++x) {
            const std::uint32_t rgb = row[x] & 0x00ffffffu;
            row[x] = rgb == key ? rgb : rgb | 0xff000000u;
        }
    }
}

void TCustomVantuscreen::snapshotView(const Rect& source) {
    const Rect client = ClientRect();
    if (source.size() == m_oldBitmap.size()) {
        // One view pixel to one bitmap pixel: assembled straight into the bitmap.
        const Rect area = source.intersected(client);
        if (!area.isEmpty()) {
            Paint(raster::View24(m_oldBitmap).part(area.translated(-source.left, -source.top)),
                  area);
        }
        return;
    }
    // Stretched: each bitmap pixel takes the view pixel under its centre. The view row a bitmap
    // row samples is assembled aside, over the columns the source covers, then sampled across.
    using i64 = std::int64_t;
    const int first = std::max(source.left, 0);
    const int last = std::min(source.right, m_width);
    const i64 dw = m_oldBitmap.width(), dh = m_oldBitmap.height();
    const i64 sh = i64(source.bottom) - source.top;
    if (first >= last || dw <= 0 || dh <= 0 || sh <= 0) return;
    raster::Bitmap32 row(last - first, 1);
    const Rect across{source.left - first, 0, source.right - first, 1};
    i64 assembled = -1;
    for (int y = 0; y < dh; ++y) {
        const i64 sy = source.top + (2 * i64(y) + 1) * sh / (2 * dh);
        if (sy < 0 || sy >= m_height) continue;
        if (sy != assembled) {
            Paint(raster::View32(row), Rect{first, int(sy), last, int(sy) + 1});
            assembled = sy;
        }
        raster::stretchCopy(m_oldBitmap, Rect{0, y, int(dw), y + 1}, row, across);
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
