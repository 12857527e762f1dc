#include "transition/vantuscreen.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "raster/canvas.h"
#include "raster/view_capture.h"

namespace transition {

TCustomVantuscreen::TCustomVantuscreen() = default;

TCustomVantuscreen::~TCustomVantuscreen() {
    m_destroying = true;
    if (m_worker) {
        TAnimateThread* worker = m_worker.get();
        worker->Terminate();
        m_handOver.serviceUntil([worker] { return worker->Ended(); });
    }
    m_retiredWorkers.clear();
}

void TCustomVantuscreen::setSurface(platform::ControlSurface* surface) {
    m_surface = surface;
    m_handOver.setWaker(surface ? std::function<void()>([surface] { surface->wakeUi(); })
                                : std::function<void()>());
}

// --- lifecycle ----------------------------------------------------------------------------

void TCustomVantuscreen::Execute() {
    if (m_busy || !m_picture.hasGraphic()) return;
    m_busy = true;
    try {
        Prepare();
        if (!Manual()) Run();
    } catch (...) {
        releaseTransitionBitmaps();
        m_busy = false;
        throw;
    }
}

void TCustomVantuscreen::Prepare() {
    m_screenBitmap.setFillColor(m_color);
    m_screenBitmap.resize(m_picture.width(), m_picture.height());
    CalcPictureRect();

    // The snapshot: what the view showed where the new picture will lie, at its size.
    raster::Rect source = m_pictureRect;
    if (m_stretch) source = m_stretchFine ? FitRect(m_pictureRect, ClientRect()) : ClientRect();
    m_oldBitmap.resizeDiscarding(m_screenBitmap.width(), m_screenBitmap.height());
    raster::fillRect(m_oldBitmap, m_oldBitmap.rect(), 0);  // where the view has no pixels
    raster::stretchCopy(m_oldBitmap, m_oldBitmap.rect(), m_paintBuffer, source);

    m_newBitmap.resizeDiscarding(m_screenBitmap.width(), m_screenBitmap.height());
    raster::drawBitmap(m_newBitmap, {0, 0}, m_picture.bitmap());
    m_busyBitmaps = true;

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
    NewFrame();
    if (OnProgress && !m_destroying) OnProgress(*this);
}

bool TCustomVantuscreen::Done() const { return m_reverse ? m_progress == 0 : m_progress == 100; }

bool TCustomVantuscreen::Tick() {
    int next;
    if (m_reverse) {
        next = m_progress < m_step ? 0 : m_progress - m_step;
    } else {
        next = std::min(m_progress + m_step, 200);
    }
    setProgress(next);
    return Done();
}

void TCustomVantuscreen::Run() {
    if (m_threaded) {
        joinEndedWorkers();
        // A worker that has not yet seen a Manual switch that came and went carries on; one
        // that has already left its loop restarts the pacing from Finish. Either way a
        // transition never has two workers.
        if (!m_worker) m_worker = std::make_unique<TAnimateThread>(*this, m_threadPriority);
        return;
    }
    RunLoop();
}

void TCustomVantuscreen::RunLoop() {
    using Clock = std::chrono::steady_clock;
    bool done;
    do {
        const auto t0 = Clock::now();
        done = Tick();
        if (done) break;
        while (Clock::now() - t0 <= std::chrono::milliseconds(Delay()) && m_busy && !Manual() &&
               !Stopping()) {
            if (m_surface) m_surface->processEvents();
            m_handOver.runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    } while (m_busy && !Manual() && !Stopping());
    if (done) Finish();
}

void TCustomVantuscreen::Finish() {
    // Called on the user-interface thread; a worker calling it ends right after.
    if (m_worker) m_retiredWorkers.push_back(std::move(m_worker));
    if (!Stopping() && Manual()) return;
    if (!Stopping() && !m_destroying && m_busy && !Done()) {
        // The worker left because Manual was switched on, and it was switched off again
        // before this ran: pacing goes on with a new worker.
        Run();
        return;
    }
    m_busy = false;
    releaseTransitionBitmaps();
    if (OnComplete && !m_destroying && !Stopping()) OnComplete(*this);
}

void TCustomVantuscreen::Stop() {
    if (!m_busy || Stopping()) return;
    m_stopping = true;
    try {
        if (m_worker) {
            TAnimateThread* worker = m_worker.get();
            worker->Terminate();
            m_handOver.serviceUntil([worker] { return worker->Ended(); });
        } else {
            Finish();
        }
    } catch (...) {
        m_stopping = false;
        throw;
    }
    m_stopping = false;
    joinEndedWorkers();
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
}

void TCustomVantuscreen::joinEndedWorkers() {
    std::erase_if(m_retiredWorkers, [](const auto& worker) { return worker->Ended(); });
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
    if (m_surface) {
        m_surface->setClientSize(m_picture.width(), m_picture.height());
    } else {
        SizeMessage(m_picture.width(), m_picture.height());
    }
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
}

}  // namespace transition
