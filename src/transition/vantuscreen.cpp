#include "transition/vantuscreen.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "raster/canvas.h"

namespace transition {

TCustomVantuscreen::TCustomVantuscreen() = default;

TCustomVantuscreen::~TCustomVantuscreen() {
    m_destroying = true;
    if (m_worker) {
        if (m_worker->InHandOver()) {
            // Freed from a frame event: the worker waits for the frame lower on this stack.
            m_worker->Release();
        } else {
            const std::shared_ptr<TAnimateThread> worker = m_worker;
            worker->Terminate();
            serviceUntil([&worker] { return worker->Ended(); });
        }
        m_worker.reset();
    }
    setSurface(nullptr);
}

void TCustomVantuscreen::setSurface(platform::ControlSurface* surface) {
    if (surface == m_surface) return;
    platform::ControlSurface* previous = m_surface;
    m_surface = surface;
    // Waits for a wake-up of the previous surface that a worker is making right now.
    m_handOver->setWaker(surface ? std::function<void()>([surface] { surface->wakeUi(); })
                                 : std::function<void()>());
    if (previous) previous->controlDetached(*this);
}

// --- lifecycle ----------------------------------------------------------------------------

void TCustomVantuscreen::Execute() {
    if (m_busy || !m_picture.hasGraphic()) return;
    m_busy = true;
    ++m_transition;
    const EventGuard guard(*this);
    try {
        Prepare();
        // A handler of the first frame may have stopped the transition, or freed the control.
        if (guard.broken() || !m_busy) return;
        if (!Manual()) Run();
    } catch (...) {
        if (!guard.broken()) {
            releaseTransitionBitmaps();
            m_busy = false;
        }
        throw;
    }
}

void TCustomVantuscreen::Prepare() {
    // The snapshot: what the view shows now where the new picture will lie, at its size.
    const raster::Rect pictureRect = pictureRectFor({m_picture.width(), m_picture.height()});
    raster::Rect source = pictureRect;
    if (m_stretch) source = m_stretchFine ? FitRect(pictureRect, ClientRect()) : ClientRect();
    m_oldBitmap.resizeDiscarding(m_picture.width(), m_picture.height());
    // A view never painted has no pixels yet: black, like what lies outside it.
    raster::fillRect(m_oldBitmap, m_oldBitmap.rect(), 0);
    if (m_viewPainted) snapshotView(source);

    m_screenBitmap.setFillColor(m_color);
    m_screenBitmap.resize(m_picture.width(), m_picture.height());
    CalcPictureRect();

    // The screen bitmap has the picture's size, so the picture itself is the new bitmap.
    m_newShared = m_picture.sharedBitmap();
    m_newOwn.reset();
    // A huge picture shown before does not keep its working storage for the rest of the run.
    m_screenBitmap.releaseSpare();
    m_oldBitmap.releaseSpare();
    m_busyBitmaps = true;
    // The first frame is presented whole: what the screen shows before it is not known here.
    m_shownRegionKnown = false;
    m_pieceAreaKnown = false;

    setProgress(m_reverse ? 100 : 0);
}

void TCustomVantuscreen::setProgress(int value) {
    value = std::clamp(value, 0, 100);
    if (!m_busy || value == m_progress) return;
    // A shrinking transition must repaint everything it uncovers.
    if (value < m_progress && !m_painting) {
        InvalidateFrame(raster::Rect::fromSize(m_screenBitmap.width(), m_screenBitmap.height()));
    }
    m_progress = value;
    const EventGuard guard(*this);
    ++m_framesComposing;
    try {
        NewFrame();
    } catch (...) {
        if (!guard.controlGone()) --m_framesComposing;
        throw;
    }
    if (!guard.controlGone()) --m_framesComposing;
    if (guard.broken()) return;
    if (OnProgress && !m_destroying) OnProgress(*this);
}

bool TCustomVantuscreen::Done() const { return m_reverse ? m_progress == 0 : m_progress == 100; }

bool TCustomVantuscreen::Tick() {
    if (!m_busy) return true;  // the transition has ended under its pacing
    int next;
    if (m_reverse) {
        next = m_progress < m_step ? 0 : m_progress - m_step;
    } else {
        next = std::min(m_progress + m_step, 200);
    }
    const EventGuard guard(*this);
    setProgress(next);
    // A handler that freed the control or began another transition has ended this pacing.
    if (guard.broken()) return true;
    return Done();
}

void TCustomVantuscreen::Run() {
    // A worker still there (Threaded switched off while Manual came and went) keeps pacing.
    if (m_threaded || m_worker) {
        // A worker that has not yet seen a Manual switch that came and went carries on; one
        // that has already left its loop resumes the pacing from WorkerFinished. Either way a
        // transition never has two workers.
        if (!m_worker) m_worker = TAnimateThread::Start(*this, m_handOver, m_threadPriority);
        return;
    }
    RunLoop();
}

void TCustomVantuscreen::RunLoop() {
    using Clock = std::chrono::steady_clock;
    const EventGuard guard(*this);
    const auto pacing = [&] {
        return !guard.broken() && m_busy && !Manual() && !Stopping();
    };
    for (;;) {
        const auto t0 = Clock::now();
        const bool done = Tick();
        if (guard.broken()) return;
        if (done) {
            if (m_busy) Finish();
            return;
        }
        // The user interface handles its messages at least once per frame (a frame that
        // took Delay or longer included), then until Delay has passed since the frame began.
        do {
            if (m_surface) m_surface->processEvents();
            if (!pacing()) return;
            runPendingHandOvers();
            if (!pacing()) return;
            const auto left = std::chrono::milliseconds(Delay()) - (Clock::now() - t0);
            if (left < Clock::duration::zero()) break;
            std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(1)));
        } while (Clock::now() - t0 <= std::chrono::milliseconds(Delay()));
    }
}

void TCustomVantuscreen::WorkerFinished(const TAnimateThread& worker, bool leftForManual) {
    // Only the worker pacing the transition ends it (a released one does not come here).
    if (m_worker.get() != &worker) return;
    m_worker.reset();
    if (leftForManual && !Manual() && !Stopping() && !m_destroying && m_busy) {
        // Manual was switched on and off again before this worker's end came through.
        Run();
        return;
    }
    Finish();
}

void TCustomVantuscreen::Finish() {
    // Worker is none here: WorkerFinished or Stop let it go, and RunLoop paces only without.
    if (!Stopping() && Manual()) return;
    m_busy = false;
    releaseTransitionBitmaps();
    if (m_relayoutPending && !Stopping() && !m_destroying)
        Relayout();
    if (OnComplete && !m_destroying && !Stopping()) OnComplete(*this);
}

void TCustomVantuscreen::letWorkerGo() {
    if (!m_worker) return;
    m_worker->Release();
    m_worker.reset();
}

void TCustomVantuscreen::Stop() {
    if (!m_busy || Stopping()) return;
    m_stopping = true;
    const EventGuard guard(*this);
    try {
        if (m_worker && !m_worker->InHandOver()) {
            const std::shared_ptr<TAnimateThread> worker = m_worker;
            worker->Terminate();
            serviceUntil([&worker] { return worker->Ended(); });
        } else {
            // Stopped from a frame event: the worker waits for the frame lower on this stack,
            // so it is let go and the transition ends here.
            letWorkerGo();
            Finish();
        }
    } catch (...) {
        if (!guard.controlGone()) m_stopping = false;
        throw;
    }
    if (!guard.controlGone()) m_stopping = false;
}

void TCustomVantuscreen::setManual(bool on) {
    if (on == Manual()) return;
    m_manual = on;
    if (!m_busy) {
        m_progress = m_reverse ? 100 : 0;
    } else if (!on) {
        Run();
    }
}

void TCustomVantuscreen::Clear() {
    if (m_busy || m_screenBitmap.isEmpty()) return;
    m_screenBitmap = raster::Bitmap();
    invalidateControl();
}

void TCustomVantuscreen::releaseTransitionBitmaps() {
    m_busyBitmaps = false;
    // Both go: the next picture is decoded into the old bitmap's storage (the pixel allocator
    // keeps blocks freed lately for the next of their size), and the next transition's old
    // bitmap takes the storage of the picture it replaces, so no transition starts on fresh
    // pages and no more than three screen-sized bitmaps are held at once. A frame still under
    // way lower on the stack (a handler stopped the transition) goes on drawing with them.
    if (m_framesComposing == 0) {
        m_oldBitmap = raster::Bitmap();
        m_newShared.reset();
        m_newOwn.reset();
    }
}

const raster::Bitmap& TCustomVantuscreen::newPicture() const {
    static const raster::Bitmap none;
    return m_newShared ? *m_newShared : none;
}

raster::Bitmap& TCustomVantuscreen::handlersNewPicture() {
    if (!m_newOwn) {
        m_newOwn = std::make_shared<raster::Bitmap>(newPicture());
        m_newShared = m_newOwn;
    }
    return *m_newOwn;
}

// --- properties ---------------------------------------------------------------------------

void TCustomVantuscreen::setStep(int step) { m_step = std::clamp(step, 1, 100); }

void TCustomVantuscreen::setPicture(const raster::Bitmap& picture) {
    m_picture.assign(picture);
    PictureChanged();
}

void TCustomVantuscreen::setPicture(raster::Bitmap&& picture) {
    m_picture.assign(std::move(picture));
    PictureChanged();
}

void TCustomVantuscreen::clearPicture() {
    m_picture.clear();
    PictureChanged();
}

void TCustomVantuscreen::PictureChanged() {
    if (m_destroying) return;
    if (m_picture.hasGraphic() && m_autoSize) ApplyAutoSize();
    if (OnChange) OnChange(*this);
}

void TCustomVantuscreen::ApplyAutoSize() {
    if (!m_picture.hasGraphic() || m_alignClient) return;
    // The size follows at once: a hidden host reports its new size only when it is shown.
    SizeMessage(m_picture.width(), m_picture.height());
    if (m_surface) m_surface->setClientSize(m_picture.width(), m_picture.height());
}

void TCustomVantuscreen::setAutoSize(bool on) {
    if (on == m_autoSize) return;
    m_autoSize = on;
    if (on) ApplyAutoSize();
}

void TCustomVantuscreen::setBounds(int left, int top, int width, int height) {
    m_left = left;
    m_top = top;
    SizeMessage(width, height);
    if (m_surface) m_surface->setControlBounds(left, top, width, height);
}

void TCustomVantuscreen::setEnabled(bool on) {
    if (on == m_enabled) return;
    m_enabled = on;
    if (!on) m_clicked = false;
    if (m_surface) m_surface->setControlEnabled(on);
}

void TCustomVantuscreen::setVisible(bool on) {
    if (on == m_visible) return;
    m_visible = on;
    if (m_surface) m_surface->setControlVisible(on);
}

// --- mouse --------------------------------------------------------------------------------

void TCustomVantuscreen::hostMouseDown(platform::MouseButton button, platform::ShiftState shift,
                                       int x, int y) {
    if (!m_enabled) return;
    const bool leftPress = button == platform::MouseButton::Left;
    if (leftPress && (shift & platform::kDoubleClick)) {
        m_clicked = false;
        const EventGuard guard(*this);
        if (OnDblClick) OnDblClick(*this);
        if (guard.controlGone()) return;
    } else if (leftPress) {
        m_clicked = true;
    }
    if (OnMouseDown) OnMouseDown(*this, button, shift, x, y);
}

void TCustomVantuscreen::hostMouseMove(platform::ShiftState shift, int x, int y) {
    if (!m_enabled) return;
    if (OnMouseMove) OnMouseMove(*this, shift, x, y);
}

void TCustomVantuscreen::hostMouseUp(platform::MouseButton button, platform::ShiftState shift,
                                     int x, int y) {
    if (!m_enabled) return;
    if (button == platform::MouseButton::Left && m_clicked) {
        m_clicked = false;
        if (ClientRect().contains({x, y})) {
            const EventGuard guard(*this);
            if (OnClick) OnClick(*this);
            if (guard.controlGone()) return;
        }
    }
    if (OnMouseUp) OnMouseUp(*this, button, shift, x, y);
}

}  // namespace transition
