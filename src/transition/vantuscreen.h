#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "effects/builtin_frame.h"
#include "effects/effect_table.h"
#include "platform/control_surface.h"
#include "raster/bitmap.h"
#include "transition/animate_thread.h"
#include "transition/hand_over.h"
#include "transition/picture.h"

namespace transition {

enum TBackgroundMode { bmNone = 0, bmTiled = 1, bmStretched = 2, bmCentered = 3 };

class TCustomVantuscreen;
using TNotifyEvent = std::function<void(TCustomVantuscreen& Sender)>;
using TCustomDrawEvent = std::function<void(TCustomVantuscreen& Sender, raster::Bitmap& Picture,
                                            raster::Bitmap& Screen)>;
using TThreadPriority = TAnimateThread::Priority;

// The transition control: shows one picture and replaces it with the next through an animated
// transition. It keeps the frame on show in ScreenBitmap, composes every frame from a snapshot
// of the view (OldBitmap) and the incoming picture (NewBitmap), and paces the frames from a
// worker thread or from a loop that keeps the user interface responsive.
//
// Everything here runs on the user-interface thread except the worker's pacing, which only
// reads the atomics Manual, Stopping and Delay and hands Tick and Finish over.
//
// The control has no window of its own: it paints through a ControlSurface (the widget that
// hosts it) and may run without one (nothing is then repainted), as the renderer tool does.
class TCustomVantuscreen : private effects::FrameSink, public platform::HostedControl {
public:
    TCustomVantuscreen();
    virtual ~TCustomVantuscreen();
    TCustomVantuscreen(const TCustomVantuscreen&) = delete;
    TCustomVantuscreen& operator=(const TCustomVantuscreen&) = delete;

    // --- hosting -------------------------------------------------------------------------
    void setSurface(platform::ControlSurface* surface);
    platform::ControlSurface* surface() const { return m_surface; }
    // Runs the hand-overs a worker is waiting for (the host calls this when woken).
    void runPendingHandOvers() { m_handOver.runPending(); }
    // Runs hand-overs until `done` holds (tests and hosts without an event loop).
    void serviceUntil(const std::function<bool()>& done) { m_handOver.serviceUntil(done); }

    // --- operations ----------------------------------------------------------------------
    void Execute();
    void Stop();
    void Clear();

    // --- the paint and size messages -------------------------------------------------------
    // A paint of the control: assembles the view in PaintBuffer within `clip` (client
    // coordinates) and draws it on `device`. Ignored off the user-interface thread and while a
    // paint is under way.
    void PaintMessage(platform::PaintDevice* device, const raster::Rect& clip);
    void PaintMessage(platform::PaintDevice* device) { PaintMessage(device, ClientRect()); }
    // The control's size changed to width x height.
    void SizeMessage(int width, int height);

    // --- properties ----------------------------------------------------------------------
    const TPicture& Picture() const { return m_picture; }
    void setPicture(const raster::Bitmap& picture);
    void setPicture(raster::Bitmap&& picture);
    void clearPicture();
    const TPicture& BgPicture() const { return m_bgPicture; }
    void setBgPicture(const raster::Bitmap& picture);
    void clearBgPicture();
    TBackgroundMode BgMode() const { return m_bgMode; }
    void setBgMode(TBackgroundMode mode);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    bool Center() const { return m_center; }
    void setCenter(bool on);
    bool Stretch() const { return m_stretch; }
    void setStretch(bool on);
    bool StretchFine() const { return m_stretchFine; }
    void setStretchFine(bool on);
    bool Threaded() const { return m_threaded; }
    void setThreaded(bool on) { m_threaded = on; }
    TThreadPriority ThreadPriority() const { return m_threadPriority; }
    void setThreadPriority(TThreadPriority p) { m_threadPriority = p; }
    bool Manual() const { return m_manual.load(); }
    void setManual(bool on);
    effects::TShowStyle Style() const { return m_style; }
    void setStyle(effects::TShowStyle style) { m_style = style; }
    int Step() const { return m_step; }
    void setStep(int step);
    int Delay() const { return m_delay.load(); }
    void setDelay(std::uint16_t delay) { m_delay.store(delay); }
    int Progress() const { return m_progress; }
    void setProgress(int value);
    bool Reverse() const { return m_reverse; }
    void setReverse(bool on) { m_reverse = on; }
    bool Busy() const { return m_busy; }
    raster::ColorRef Color() const { return m_color; }
    void setColor(raster::ColorRef color);
    bool TransparentPaint() const { return m_transparentPaint; }
    void setTransparentPaint(bool on);
    raster::ColorRef TransparentColor() const { return m_transparentColor; }
    void setTransparentColor(raster::ColorRef color);

    // Position within the parent and size (the client area has the same size).
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void setBounds(int left, int top, int width, int height);
    raster::Rect ClientRect() const { return raster::Rect::fromSize(m_width, m_height); }
    // True while the control fills its parent: AutoSize then leaves its size alone.
    bool AlignClient() const { return m_alignClient; }
    void setAlignClient(bool on) { m_alignClient = on; }

    // --- the bitmaps, for painting, tools and tests -----------------------------------------
    const raster::Bitmap& ScreenBitmap() const { return m_screenBitmap; }
    const raster::Bitmap* OldBitmap() const { return m_oldBitmap.get(); }
    const raster::Bitmap* NewBitmap() const { return m_newBitmap.get(); }
    const raster::Bitmap32& PaintBuffer() const { return m_paintBuffer; }
    raster::Rect PictureRect() const { return m_pictureRect; }
    bool Painting() const { return m_painting; }
    // The worker pacing the transition, or null.
    const TAnimateThread* Worker() const { return m_worker.get(); }

    // --- events --------------------------------------------------------------------------
    TNotifyEvent OnChange;
    TNotifyEvent OnProgress;
    TNotifyEvent OnComplete;
    TCustomDrawEvent OnCustomDraw;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TCustomDrawEvent OnBeforeNewFrame;
    TCustomDrawEvent OnAfterNewFrame;

    // --- painting helpers --------------------------------------------------------------------
    static raster::Rect FitRect(const raster::Rect& src, const raster::Rect& bounds);
    static void TileDraw(raster::Bitmap32& canvas, const raster::Rect& r,
                         const raster::Bitmap& graphic);
    void CalcPictureRect();
    void InvalidateFrame(raster::Rect r);

protected:
    // Pacing, run by the worker through the hand-over or by the loop of Run.
    friend class TAnimateThread;
    bool Tick();  // one step; true when the transition is done
    void Finish();
    bool Stopping() const { return m_stopping.load(); }
    bool Destroying() const { return m_destroying; }
    HandOver& handOver() { return m_handOver; }

private:
    void Prepare();
    void Run();
    void RunLoop();
    bool Done() const;
    void releaseTransitionBitmaps();
    void PictureChanged();
    void ApplyAutoSize();
    void NewFrame();
    void NewBuiltinFrame();
    void NewLibraryFrame();
    void Paint();
    void markTransparentPixels();
    void invalidateControl();
    void repaintMarked();
    void joinEndedWorkers();
    void invalidateFrame(const raster::Rect& r) override { InvalidateFrame(r); }

    // platform::HostedControl
    void hostPaint(platform::PaintDevice& device, const platform::PixelRect& clip) override {
        PaintMessage(&device, {clip.left, clip.top, clip.right, clip.bottom});
    }
    void hostResized(int width, int height) override { SizeMessage(width, height); }
    void hostRunHandOvers() override { runPendingHandOvers(); }
    void hostMouseEntered() override {
        if (OnMouseEnter) OnMouseEnter(*this);
    }
    void hostMouseLeft() override {
        if (OnMouseLeave) OnMouseLeave(*this);
    }

    platform::ControlSurface* m_surface = nullptr;
    HandOver m_handOver;

    TPicture m_picture;
    TPicture m_bgPicture;
    TBackgroundMode m_bgMode = bmTiled;
    bool m_autoSize = true;
    bool m_center = false;
    bool m_stretch = false;
    bool m_stretchFine = false;
    bool m_threaded = true;
    TThreadPriority m_threadPriority = TThreadPriority::Normal;
    std::atomic<bool> m_manual{false};
    effects::TShowStyle m_style = 101;
    int m_step = 4;
    std::atomic<int> m_delay{30};
    int m_progress = 0;
    bool m_reverse = false;
    bool m_busy = false;
    raster::ColorRef m_color = 0xffffff;
    bool m_transparentPaint = false;
    raster::ColorRef m_transparentColor = 0;

    int m_left = 0;
    int m_top = 0;
    int m_width = 100;
    int m_height = 100;
    bool m_alignClient = false;

    raster::Bitmap m_screenBitmap;
    std::unique_ptr<TAnimateThread> m_worker;
    // Workers that ran Finish and are ending; joined once they have.
    std::vector<std::unique_ptr<TAnimateThread>> m_retiredWorkers;
    bool m_painting = false;
    raster::Bitmap32 m_paintBuffer;
    std::atomic<bool> m_stopping{false};
    bool m_destroying = false;
    std::unique_ptr<raster::Bitmap> m_oldBitmap;
    std::unique_ptr<raster::Bitmap> m_newBitmap;
    raster::Rect m_pictureRect;

    effects::BuiltinScratch m_frameScratch;
};

// The published control. It adds nothing to TCustomVantuscreen.
class TVantuscreen : public TCustomVantuscreen {};

}  // namespace transition
