// Composing one frame of a transition from OldBitmap and NewBitmap.
#include "effects/builtin_frame.h"
#include "raster/canvas.h"
#include "transition/vantuscreen.h"

namespace transition {

void TCustomVantuscreen::NewFrame() {
    if (m_style > effects::kLastBuiltinStyle && m_style <= effects::kLastStyle) {
        NewLibraryFrame();
    } else {
        NewBuiltinFrame();
    }
}

void TCustomVantuscreen::NewLibraryFrame() {
    raster::Bitmap& screen = m_screenBitmap;
    raster::Bitmap& picture = m_newBitmap;
    raster::drawBitmap(screen, {0, 0}, m_oldBitmap);
    const EventGuard guard(*this);
    if (OnBeforeNewFrame) {
        OnBeforeNewFrame(*this, picture, screen);
        if (guard.broken()) return;
    }
    // The procedures are promised the extent of both bitmaps, which have the picture's size.
    const raster::Rect rect = picture.rect();
    if (m_progress == 100) {
        raster::drawBitmap(screen, {0, 0}, picture);
    } else if (m_progress != 0) {
        effects::EffectEntry(m_style).Proc(screen, picture, rect, m_step, m_progress);
    }
    InvalidateFrame(rect);
    if (OnAfterNewFrame) OnAfterNewFrame(*this, picture, screen);
}

void TCustomVantuscreen::NewBuiltinFrame() {
    raster::Bitmap& screen = m_screenBitmap;
    raster::Bitmap& picture = m_newBitmap;
    raster::drawBitmap(screen, {0, 0}, m_oldBitmap);
    // A handler that freed the control or began another transition ends the frame at once; one
    // that stopped the transition lets the frame complete, which then stays on show.
    const EventGuard guard(*this);
    if (OnBeforeNewFrame) {
        OnBeforeNewFrame(*this, picture, screen);
        if (guard.broken()) return;
    }
    // Numbers past the last style draw the old view and nothing else.
    if (m_style > effects::kLastBuiltinStyle) return;

    effects::BuiltinFrame frame(screen, picture, m_frameScratch, this, m_step, m_progress);
    bool keepCustomFrame = false;
    if (m_style == 0) {
        if (OnCustomDraw) {
            OnCustomDraw(*this, picture, screen);
            if (guard.broken()) return;
            // The handler's frame stands as drawn until the last one.
            keepCustomFrame = m_progress > 0 && m_progress < 100;
        } else if (m_reverse) {
            // A cut run backwards jumps straight to its end, the old view; without this the
            // run would be sent back to 100 on every frame and never end.
            m_progress = 0;
            frame.Progress = 0;
        } else {
            // A cut: the whole new picture at once, which ends the transition.
            raster::drawBitmap(screen, {0, 0}, picture);
            frame.R().setRect(picture.rect());
            frame.hasRegion = true;
            m_progress = 100;
            frame.Progress = 100;
        }
    } else {
        effects::BuiltinStyle(m_style)(frame);
    }
    if (!keepCustomFrame) effects::FinishBuiltinFrame(m_style, frame);
    InvalidateFrame(frame.D);
    if (OnAfterNewFrame) {
        OnAfterNewFrame(*this, picture, screen);
        if (guard.broken()) return;
    }
    if (!m_painting) repaintMarked();
}

}  // namespace transition
