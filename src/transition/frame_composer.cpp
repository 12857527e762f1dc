// Composing one frame of a transition from OldBitmap and NewBitmap.
#include <algorithm>
#include <utility>

#include "effects/builtin/rect_styles.h"
#include "effects/builtin_frame.h"
#include "effects/library/push_from_old_view.h"
#include "effects/library/reveal_pieces.h"
#include "raster/canvas.h"
#include "raster/region_cover.h"
#include "transition/vantuscreen.h"

namespace transition {
namespace {

// The geometry of a frame of piece style 1..57 on a picture of rectangle `whole`.
effects::RectangleLayout pieceLayout(int style, int step, int progress, const raster::Rect& whole) {
    return effects::RectangleStyleLayout(style,
                                         effects::ComputeEffectMetrics(whole, step, progress));
}

// True when the final copy of a piece frame writes every pixel of `area`: its source, the right
// way round, lies inside the picture (so every pixel it stretches onto samples the picture), and
// its destination, the right way round too, holds `area`.
bool finalCopyCovers(const effects::RectangleLayout& layout, const raster::Rect& whole,
                     const raster::Rect& area) {
    return !layout.S.isEmpty() && !layout.D.isEmpty() && layout.S.intersected(whole) == layout.S &&
           area.intersected(layout.D) == area;
}

// True when a frame of built-in style 1..127 ends with the new picture over every pixel of
// the frame, so the old view copied first would be overwritten everywhere: the last frame of
// every style, and the stretches of styles 1..57 whose only piece spans the whole picture from
// a part of it (7, 8, 9, 24, 25, 26 and the like).
bool newPictureCoversFrame(int style, int step, int progress, const raster::Bitmap& picture) {
    if (style < 1 || style > effects::kLastBuiltinStyle || picture.isEmpty()) return false;
    if (progress >= 100) return true;
    if (progress <= 0 || effects::FinalStepOf(style) != effects::FinalStep::CopyPiece) return false;
    const raster::Rect whole = picture.rect();
    const effects::RectangleLayout layout = pieceLayout(style, step, progress, whole);
    return layout.pieceCount == 0 && finalCopyCovers(layout, whole, whole);
}

// The bounds of a rectangle given either way round (a mirrored piece's may be inverted),
// grown by the pixel a mirrored copy may reach past it.
raster::Rect pieceBounds(const raster::Rect& r) {
    return {std::min(r.left, r.right) - 1, std::min(r.top, r.bottom) - 1,
            std::max(r.left, r.right) + 1, std::max(r.top, r.bottom) + 1};
}

}  // namespace

TCustomVantuscreen::PieceFrameArea TCustomVantuscreen::pieceFrameArea(
    const raster::Bitmap& picture, raster::Region& covered) {
    // Its pieces and its final copy, or everything when the new picture covers the frame.
    const raster::Rect whole = picture.rect();
    covered.clear();
    if (m_progress <= 0) return {{}, true};
    if (m_progress >= 100) {
        covered.setRect(whole);
        return {whole, true};
    }
    if (newPictureCoversFrame(m_style, m_step, m_progress, picture)) return {whole, false};
    const effects::RectangleLayout layout = pieceLayout(m_style, m_step, m_progress, whole);
    // A copy is in place when it takes the part of the picture it covers, all of it inside the
    // picture (a source cut to the picture would be stretched).
    const auto inPlace = [&whole](const raster::Rect& D, const raster::Rect& S) {
        return D == S && D.intersected(whole) == D;
    };
    raster::Rect area = pieceBounds(layout.D);
    bool allInPlace = inPlace(layout.D, layout.S);
    for (int i = 0; i < layout.pieceCount; ++i) {
        const effects::RectPiece& piece = layout.pieces[std::size_t(i)];
        const raster::Rect bounds = pieceBounds(piece.D);
        area = {std::min(area.left, bounds.left), std::min(area.top, bounds.top),
                std::max(area.right, bounds.right), std::max(area.bottom, bounds.bottom)};
        allInPlace = allInPlace && !piece.mirrorH && !piece.mirrorV && inPlace(piece.D, piece.S);
    }
    if (allInPlace) {
        // The frame is drawn: its scratch builder is free.
        raster::RegionBuilder& builder = m_frameScratch.builder;
        builder.add(layout.D);
        for (int i = 0; i < layout.pieceCount; ++i) builder.add(layout.pieces[std::size_t(i)].D);
        builder.build(covered);
    }
    return {area.intersected(whole), allInPlace};
}

bool TCustomVantuscreen::shownRegionChange(const effects::BuiltinFrame& frame) {
    // A clip-region frame is the old view with the new picture through its region, so it
    // differs from the last such frame of this transition only where the regions differ.
    if (m_style < 1 || m_style > effects::kLastBuiltinStyle ||
        effects::FinalStepOf(m_style) != effects::FinalStep::ClipRegion) {
        m_shownRegionKnown = false;
        return false;
    }
    const raster::Rect whole = frame.picture.rect();
    raster::Region& shown = m_frameChange;  // scratch
    if (frame.Progress <= 0) {
        shown.clear();
    } else if (frame.Progress >= 100 || !frame.hasRegion) {
        shown.setRect(whole);
    } else {
        m_regionScratch.setRect(whole);
        raster::Region::combine(frame.scratch.R, m_regionScratch, raster::RegionOp::Intersect,
                                shown);
    }
    return noteShownRegion(shown);
}

bool TCustomVantuscreen::noteShownRegion(raster::Region& shown) {
    const bool known = m_shownRegionKnown;
    if (known) {
        raster::Region::combine(shown, m_shownRegion, raster::RegionOp::Difference, m_frameGained);
        raster::Region::combine(m_shownRegion, shown, raster::RegionOp::Difference, m_frameLost);
    }
    std::swap(m_shownRegion, shown);
    m_shownRegionKnown = true;
    return known;
}

void TCustomVantuscreen::drawShownChange(raster::Bitmap& screen, const raster::Bitmap& picture) {
    raster::copyThroughRegion(screen, {0, 0}, picture, m_frameGained);
    raster::copyThroughRegion(screen, {0, 0}, m_oldBitmap, m_frameLost);
}

void TCustomVantuscreen::invalidateRegions(std::span<const raster::Region* const> parts) {
    // Each rectangle costs the host a paint, a clip and a put to the X server: past a few dozen,
    // a region goes as a coarser cover of it.
    constexpr std::size_t kMostRects = 48;
    raster::coverRegions(parts, kMostRects, m_coverMarks, m_coverRects);
    for (const raster::Rect& r : m_coverRects) InvalidateFrame(r);
}

void TCustomVantuscreen::NewFrame() {
    if (m_style > effects::kLastBuiltinStyle && m_style <= effects::kLastStyle) {
        NewLibraryFrame();
    } else {
        NewBuiltinFrame();
    }
}

void TCustomVantuscreen::NewLibraryFrame() {
    raster::Bitmap& screen = m_screenBitmap;
    const raster::Bitmap& picture =
        OnBeforeNewFrame || OnAfterNewFrame ? handlersNewPicture() : newPicture();
    // The procedures are promised the extent of both bitmaps, which have the picture's size.
    const raster::Rect rect = picture.rect();
    // A built-in piece frame after this one knows nothing of it.
    m_pieceAreaKnown = false;
    // Without a handler to see the old view first, a frame is drawn from OldBitmap where it
    // can; the other frames draw over a copy of it.
    if (OnBeforeNewFrame || !libraryFrameFromOldView(screen, picture, rect)) {
        m_shownRegionKnown = false;
        raster::drawBitmap(screen, {0, 0}, m_oldBitmap);
        const EventGuard guard(*this);
        if (OnBeforeNewFrame) {
            OnBeforeNewFrame(*this, handlersNewPicture(), screen);
            if (guard.broken()) return;
        }
        if (m_progress == 100) {
            raster::drawBitmap(screen, {0, 0}, picture);
        } else if (m_progress != 0) {
            effects::EffectEntry(m_style).Proc(screen, picture, rect, m_step, m_progress);
        }
        InvalidateFrame(rect);
    }
    if (OnAfterNewFrame) {
        // The next frame does not know what the handler draws: it starts from the old view.
        m_shownRegionKnown = false;
        OnAfterNewFrame(*this, handlersNewPicture(), screen);
    }
}

bool TCustomVantuscreen::libraryFrameFromOldView(raster::Bitmap& screen,
                                                 const raster::Bitmap& picture,
                                                 const raster::Rect& rect) {
    if (m_oldBitmap.size() != screen.size() || picture.size() != screen.size()) return false;
    if (m_progress <= 0 || m_progress >= 100) {
        // The first frame is the old view alone, the last the new picture alone.
        const bool first = m_progress <= 0;
        if (first) {
            m_shownRegion.clear();
        } else {
            m_shownRegion.setRect(rect);
        }
        m_shownRegionKnown = true;
        raster::drawBitmap(screen, {0, 0}, first ? m_oldBitmap : picture);
        InvalidateFrame(rect);
        return true;
    }
    // A push moves the old view straight from OldBitmap, each pixel written once.
    if (effects::PushFromOldView(m_style, screen, m_oldBitmap, picture, rect, m_step, m_progress)) {
        m_shownRegionKnown = false;
        InvalidateFrame(rect);
        return true;
    }
    // A reveal is the old view with the new picture through its pieces: after another such
    // frame, only where the pieces gained or lost pixels is drawn and presented.
    m_revealPieces.clear();
    if (!effects::RevealPieces(m_style, rect, m_step, m_progress, m_revealPieces)) return false;
    raster::Region& shown = m_frameChange;  // scratch
    if (m_revealPieces.count() == 0) {
        shown.setRect(rect);
    } else {
        m_revealPieces.build(shown);
        m_regionScratch.setRect(rect);
        shown.intersect(m_regionScratch);
    }
    // A handler after the frame may draw anywhere: then the whole frame is presented.
    if (noteShownRegion(shown) && !OnAfterNewFrame) {
        drawShownChange(screen, picture);
        const raster::Region* const change[] = {&m_frameGained, &m_frameLost};
        invalidateRegions(change);
    } else {
        raster::drawBitmap(screen, {0, 0}, m_oldBitmap);
        raster::copyThroughRegion(screen, {0, 0}, picture, m_shownRegion);
        InvalidateFrame(rect);
    }
    return true;
}

void TCustomVantuscreen::NewBuiltinFrame() {
    raster::Bitmap& screen = m_screenBitmap;
    const bool handlersDraw = OnBeforeNewFrame || OnAfterNewFrame;
    const bool handlers = handlersDraw || (m_style == 0 && OnCustomDraw);
    const raster::Bitmap& picture = handlers ? handlersNewPicture() : newPicture();
    // The old view is copied unless nothing would show it: no handler sees the frame before
    // the style draws, and the style covers it all with the new picture. Without a handler a
    // style that can copies it itself, only where it does not draw.
    const raster::Bitmap* oldView = nullptr;
    // A clip-region frame after another of the same transition, with no handler to see or
    // change the screen between them, differs from it only where the regions differ: the old
    // view is put back there alone, after the style has made its region.
    const bool oldViewByRegion = !handlersDraw && m_shownRegionKnown &&
                                 m_style >= 1 && m_style <= effects::kLastBuiltinStyle &&
                                 effects::FinalStepOf(m_style) == effects::FinalStep::ClipRegion &&
                                 m_oldBitmap.size() == screen.size();
    // Likewise a piece frame after another differs from the old view only where the last one
    // drew: the old view is put back there alone.
    const bool pieceStyle = m_style >= 1 && m_style <= effects::kLastBuiltinStyle &&
                            effects::FinalStepOf(m_style) == effects::FinalStep::CopyPiece;
    const bool oldViewByPiece = !handlersDraw && m_pieceAreaKnown &&
                                pieceStyle && m_oldBitmap.size() == screen.size();
    raster::Rect restored;
    if (OnBeforeNewFrame || !newPictureCoversFrame(m_style, m_step, m_progress, picture)) {
        if (!OnBeforeNewFrame && effects::CopiesOldView(m_style)) {
            oldView = &m_oldBitmap;
        } else if (oldViewByPiece) {
            restored = m_pieceArea;
            // What the final copy overwrites need not be put back first (a growing piece).
            const raster::Rect whole = picture.rect();
            if (!finalCopyCovers(pieceLayout(m_style, m_step, m_progress, whole), whole, restored))
                raster::copyRect(screen, restored.topLeft(), m_oldBitmap, restored);
        } else if (!oldViewByRegion) {
            raster::drawBitmap(screen, {0, 0}, m_oldBitmap);
        }
    }
    // A handler that freed the control or began another transition ends the frame at once; one
    // that stopped the transition lets the frame complete, which then stays on show.
    const EventGuard guard(*this);
    if (OnBeforeNewFrame) {
        OnBeforeNewFrame(*this, handlersNewPicture(), screen);
        if (guard.broken()) return;
    }
    // Numbers past the last style draw the old view and nothing else; what the next frame
    // knows of the screen no longer holds.
    if (m_style > effects::kLastBuiltinStyle) {
        m_pieceAreaKnown = m_shownRegionKnown = false;
        return;
    }

    effects::BuiltinFrame frame(screen, picture, m_frameScratch, this, m_step, m_progress);
    frame.oldView = oldView;
    bool keepCustomFrame = false;
    if (m_style == 0) {
        if (OnCustomDraw) {
            OnCustomDraw(*this, handlersNewPicture(), screen);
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
    // The frame's new-picture area is known only until the final step releases it. What a
    // handler draws may lie anywhere: then the whole frame is presented.
    const bool changeKnown = !keepCustomFrame && shownRegionChange(frame) && !handlersDraw;
    if (oldViewByRegion && changeKnown && frame.hasRegion && frame.Progress > 0 &&
        frame.Progress < 100) {
        // The screen holds the new picture where the last frame showed it and the old view
        // elsewhere, so only the change is drawn: the new picture where this frame's region
        // gained pixels, the old view where it lost them.
        drawShownChange(screen, picture);
        frame.R().clear();
        frame.hasRegion = false;
    } else {
        if (oldViewByRegion) {
            raster::copyThroughRegion(screen, {0, 0}, m_oldBitmap, m_frameGained);
            raster::copyThroughRegion(screen, {0, 0}, m_oldBitmap, m_frameLost);
        }
        if (!keepCustomFrame) effects::FinishBuiltinFrame(m_style, frame);
    }
    // A piece frame that put the new picture in place, after another that did, differs from it
    // only where the two put it: the screen is shown the change alone.
    bool pieceChangeKnown = false;
    if (pieceStyle) {
        const PieceFrameArea area = pieceFrameArea(picture, m_pieceCoveredScratch);
        pieceChangeKnown = oldViewByPiece && m_pieceInPlace && area.inPlace;
        if (pieceChangeKnown) {
            raster::Region::combine(m_pieceCovered, m_pieceCoveredScratch, raster::RegionOp::Xor,
                                    m_frameChange);
        }
        m_pieceArea = area.bounds;
        m_pieceInPlace = area.inPlace;
        std::swap(m_pieceCovered, m_pieceCoveredScratch);
    }
    m_pieceAreaKnown = pieceStyle;
    if (changeKnown) {
        const raster::Region* const change[] = {&m_frameGained, &m_frameLost};
        invalidateRegions(change);
    } else if (pieceChangeKnown) {
        const raster::Region* const change[] = {&m_frameChange};
        invalidateRegions(change);
    } else {
        InvalidateFrame(frame.D);
        if (!restored.isEmpty()) InvalidateFrame(restored);
    }
    if (OnAfterNewFrame) {
        OnAfterNewFrame(*this, handlersNewPicture(), screen);
        if (guard.broken()) return;
    }
    // Nor does the next frame know what a handler drew: it starts again from the old view.
    if (handlersDraw) m_pieceAreaKnown = m_shownRegionKnown = false;
    if (!m_painting) repaintMarked();
}

}  // namespace transition
