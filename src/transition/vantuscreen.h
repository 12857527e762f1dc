#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "effects/builtin_frame.h"
#include "effects/clip_and_draw.h"
#include "effects/effect_table.h"
#include "platform/control_surface.h"
#include "picture/jpeg/jpeg_decoder.h"
#include "picture/picture_decoder.h"
#include "platform/text_renderer.h"
#include "raster/bitmap.h"
#include "transition/animate_thread.h"
#include "transition/caption_font.h"
#include "transition/hand_over.h"
#include "transition/picture.h"

namespace transition {

enum TBackgroundMode { bmNone = 0, bmTiled = 1, bmStretched = 2, bmCentered = 3 };

class TCustomVantuscreen;
using TNotifyEvent = std::function<void(TCustomVantuscreen& Sender)>;
using TCustomDrawEvent = std::function<void(TCustomVantuscreen& Sender, raster::Bitmap& Picture,
                                            raster::Bitmap& Screen)>;
using TThreadPriority = TAnimateThread::Priority;
using TMouseButton = platform::MouseButton;
using TShiftState = platform::ShiftState;
using TMouseEvent = std::function<void(TCustomVantuscreen& Sender, TMouseButton Button,
                                       TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent =
    std::function<void(TCustomVantuscreen& Sender, TShiftState Shift, int X, int Y)>;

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
//
// Owners may free the control, or Stop it, from its own events (OnComplete, the frame events,
// the mouse events): code that goes on after firing an event checks that the control and its
// transition are still there.
class TCustomVantuscreen : private effects::FrameSink, public platform::HostedControl {
public:
    TCustomVantuscreen();
    virtual ~TCustomVantuscreen();
    TCustomVantuscreen(const TCustomVantuscreen&) = delete;
    TCustomVantuscreen& operator=(const TCustomVantuscreen&) = delete;

    // --- hosting -------------------------------------------------------------------------
    // Once this returns, the previous surface is no longer touched, from any thread.
    void setSurface(platform::ControlSurface* surface);
    platform::ControlSurface* surface() const { return m_surface; }
    // Runs the hand-overs a worker is waiting for (the host calls this when woken). A
    // hand-over may free the control.
    void runPendingHandOvers() {
        const std::shared_ptr<HandOver> handOver = m_handOver;
        handOver->runPending();
    }
    // Runs hand-overs until `done` holds (tests and hosts without an event loop).
    void serviceUntil(const std::function<bool()>& done) {
        const std::shared_ptr<HandOver> handOver = m_handOver;
        handOver->serviceUntil(done);
    }

    // --- operations ----------------------------------------------------------------------
    void Execute();
    void Stop();
    void Clear();

    // --- the paint and size messages -------------------------------------------------------
    // A paint of the control: assembles the view within `clip` (client coordinates) on
    // `device`, straight into its surface where it gives one. Ignored off the user-interface
    // thread and while a paint is under way.
    void PaintMessage(platform::PaintDevice* device, const raster::Rect& clip);
    void PaintMessage(platform::PaintDevice* device) { PaintMessage(device, ClientRect()); }
    // One paint of several rectangles.
    void PaintMessage(platform::PaintDevice* device, std::span<const raster::Rect> clips);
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
    // A disabled control receives no mouse events; an invisible one is hidden in its host.
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool Visible() const { return m_visible; }
    void setVisible(bool on);

    // Position within the parent and size (the client area has the same size). With a
    // surface, setBounds places the host too, and the host reports where it lies.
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
    // The per-transition bitmaps, null while no transition is under way.
    const raster::Bitmap* OldBitmap() const { return m_busyBitmaps ? &m_oldBitmap : nullptr; }
    const raster::Bitmap* NewBitmap() const { return m_busyBitmaps ? &newPicture() : nullptr; }
    raster::Rect PictureRect() const { return m_pictureRect; }
    bool Painting() const { return m_painting; }
    // The worker pacing the transition, or null.
    const TAnimateThread* Worker() const { return m_worker.get(); }
    // Counts the paints that assembled the view.
    std::uint64_t ViewAssemblies() const { return m_viewAssemblies; }

    // --- events --------------------------------------------------------------------------
    TNotifyEvent OnChange;
    TNotifyEvent OnProgress;
    TNotifyEvent OnComplete;
    TCustomDrawEvent OnCustomDraw;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TCustomDrawEvent OnBeforeNewFrame;
    TCustomDrawEvent OnAfterNewFrame;
    // A left press and release over the control; OnClick comes before that release's
    // OnMouseUp. A double click fires OnDblClick, then OnMouseDown with kDoubleClick set.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // --- painting helpers --------------------------------------------------------------------
    static raster::Rect FitRect(const raster::Rect& src, const raster::Rect& bounds);
    // Tiles `graphic` over r of a view (a Bitmap32, or a View24/View32 of pixels held elsewhere).
    template <class View>
    static void TileDraw(View canvas, const raster::Rect& r, const raster::Bitmap& graphic);
    void CalcPictureRect();
    void InvalidateFrame(raster::Rect r);

protected:
    // Pacing, run by the worker through the hand-over or by the loop of Run.
    friend class TAnimateThread;
    bool Tick();  // one step; true when the transition is done
    void Finish();
    // The worker's end, handed over: `leftForManual` when it left its loop because Manual was
    // on. Pacing resumes only when Manual went off again since; otherwise Finish.
    void WorkerFinished(const TAnimateThread& worker, bool leftForManual);
    bool Stopping() const { return m_stopping.load(); }
    bool Destroying() const { return m_destroying; }

private:
    // A frame, a pacing loop or a Stop that fires events remembers the control and its
    // transition; a handler may have freed the one or ended the other meanwhile.
    class EventGuard {
    public:
        explicit EventGuard(const TCustomVantuscreen& control)
            : m_alive(control.m_lifeline), m_control(control), m_transition(control.m_transition) {}
        bool controlGone() const { return m_alive.expired(); }
        // The control is gone, or another transition began.
        bool broken() const {
            return controlGone() || m_control.m_transition != m_transition;
        }

    private:
        std::weak_ptr<const char> m_alive;
        const TCustomVantuscreen& m_control;
        std::uint64_t m_transition;
    };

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
    bool shownRegionChange(const effects::BuiltinFrame& frame);
    // Notes `shown`, where the frame now composed shows the new picture (the old view
    // elsewhere), taking its storage. True, with what the frame gained and lost against the
    // last such frame of this transition in m_frameGained and m_frameLost, when that one is
    // known.
    bool noteShownRegion(raster::Region& shown);
    // Brings a screen that showed the last such frame to this one: the new picture where the
    // frame gained, the old view where it lost.
    void drawShownChange(raster::Bitmap& screen, const raster::Bitmap& picture);
    // Composes a frame of style 128..150 from OldBitmap without a copy of it first, and marks
    // what changed; false, drawing nothing, where it cannot.
    bool libraryFrameFromOldView(raster::Bitmap& screen, const raster::Bitmap& picture,
                                 const raster::Rect& rect);
    // The transition's new picture; the copy of it that a frame handler may draw on, made
    // at the first frame that has one.
    const raster::Bitmap& newPicture() const;
    raster::Bitmap& handlersNewPicture();
    // What a frame of piece style 1..57 draws: the bounds of its pieces and its final copy, and
    // whether each of them puts the new picture unscaled on its own place; then `covered` is
    // where they put it, and the frame is the old view with the new picture there.
    struct PieceFrameArea {
        raster::Rect bounds;
        bool inPlace = false;
    };
    PieceFrameArea pieceFrameArea(const raster::Bitmap& picture, raster::Region& covered);
    void invalidateRegions(std::span<const raster::Region* const> parts);
    raster::Rect pictureRectFor(raster::Size size) const;
    void presentView(platform::PaintDevice& device, std::span<const platform::PixelRect> clips);
    // Assembles `area` of the view (client coordinates) in dst, which holds exactly that area:
    // colour, background and ScreenBitmap.
    template <class View>
    void Paint(View dst, const raster::Rect& area) const;
    void markTransparentPixels(raster::Bitmap32& view) const;
    // The view as it stands within `source`, stretched onto the whole of OldBitmap.
    void snapshotView(const raster::Rect& source);
    void invalidateControl();
    void repaintMarked();
    void letWorkerGo();
    void invalidateFrame(const raster::Rect& r) override { InvalidateFrame(r); }
    void paintClips(platform::PaintDevice* device, std::span<const platform::PixelRect> clips);

    // platform::HostedControl
    void hostPaint(platform::PaintDevice& device,
                   std::span<const platform::PixelRect> clips) override {
        paintClips(&device, clips);
    }
    void hostResized(int width, int height) override { SizeMessage(width, height); }
    void hostMoved(int left, int top) override {
        m_left = left;
        m_top = top;
    }
    void hostRunHandOvers() override { runPendingHandOvers(); }
    void hostMouseEntered() override {
        if (OnMouseEnter) OnMouseEnter(*this);
    }
    void hostMouseLeft() override {
        if (OnMouseLeave) OnMouseLeave(*this);
    }
    void hostMouseDown(platform::MouseButton button, platform::ShiftState shift, int x,
                       int y) override;
    void hostMouseMove(platform::ShiftState shift, int x, int y) override;
    void hostMouseUp(platform::MouseButton button, platform::ShiftState shift, int x,
                     int y) override;
    void hostAttached(platform::ControlSurface* surface) override { setSurface(surface); }
    void hostDetached(platform::ControlSurface& surface) override {
        if (m_surface == &surface) setSurface(nullptr);
    }

    // Expires when the control is destroyed (see EventGuard).
    const std::shared_ptr<const char> m_lifeline = std::make_shared<const char>();
    // Counts Execute calls that began a transition.
    std::uint64_t m_transition = 0;
    platform::ControlSurface* m_surface = nullptr;
    const std::shared_ptr<HandOver> m_handOver = std::make_shared<HandOver>();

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
    bool m_enabled = true;
    bool m_visible = true;
    bool m_clicked = false;  // a left press on the control waits for its release
    std::uint64_t m_viewAssemblies = 0;

    int m_left = 0;
    int m_top = 0;
    int m_width = 100;
    int m_height = 100;
    bool m_alignClient = false;

    raster::Bitmap m_screenBitmap;
    std::shared_ptr<TAnimateThread> m_worker;
    bool m_painting = false;
    bool m_viewPainted = false;  // a paint has run since the control was made
    std::atomic<bool> m_stopping{false};
    bool m_destroying = false;
    // OldBitmap and NewBitmap exist only while m_busyBitmaps is set. NewBitmap is the
    // picture's own pixels, shared, until a frame handler (which may draw on it) asks for a
    // copy of its own, which then takes their place.
    raster::Bitmap m_oldBitmap;
    std::shared_ptr<const raster::Bitmap> m_newShared;
    std::shared_ptr<raster::Bitmap> m_newOwn;
    bool m_busyBitmaps = false;
    // Frames being composed on the stack (a handler may end the transition inside one).
    int m_framesComposing = 0;
    raster::Rect m_pictureRect;

    effects::BuiltinScratch m_frameScratch;
    // Where the last clip-region or reveal frame of this transition showed the new picture
    // (when known), and what the current frame gained and lost against it.
    raster::Region m_shownRegion;
    bool m_shownRegionKnown = false;
    raster::Region m_frameGained;
    raster::Region m_frameLost;
    // The change of a piece frame that put the new picture in place; also scratch.
    raster::Region m_frameChange;
    raster::Region m_regionScratch;
    effects::ClipPieces m_revealPieces;
    // Scratch of invalidateRegions, kept so that a frame allocates nothing.
    std::vector<std::uint8_t> m_coverMarks;
    std::vector<raster::Rect> m_coverRects;
    // Where the last piece frame of this transition drew (when known): outside it the screen
    // holds the old view.
    raster::Rect m_pieceArea;
    bool m_pieceAreaKnown = false;
    // With m_pieceAreaKnown: whether that frame put the new picture in place, and where.
    bool m_pieceInPlace = false;
    raster::Region m_pieceCovered;
    raster::Region m_pieceCoveredScratch;

    // ===== Picture loading and composition (picture_loading.cpp, picture_composition.cpp) ====
public:
    // Loads FileName by its extension (LoadPictureFile) and, with ComposeOnLoad, composes it:
    // FitPicture, PictureArea := the picture, PlaceOnBackdrop, AddCaption, KeepCopy,
    // PadToFrame. Every step that gives Picture new content fires the picture-change handling
    // (ApplyAutoSize, OnChange). Failures are swallowed: a file that cannot be loaded leaves the
    // previous picture, a failing step leaves Picture as far as the steps got.
    void LoadFromFile(const std::string& FileName);
    // LoadFromFile's steps after the file is loaded: Picture takes `loaded` and is composed.
    void ShowLoaded(LoadedPicture&& loaded);
    // The goal of a reduced JPEG decode for the control as it is now, as a function of plain
    // values that may run on any thread (a picture loaded ahead of its turn).
    picture::JpegScaleGoal JpegGoalNow() const;
    // Draws CaptionText on a canvas the size of the control (by CaptionPosition, CaptionX,
    // CaptionY and the height of PictureArea), with a transparent background.
    void DrawCaption(raster::Bitmap& Canvas);

    // Composes the picture on show again from the picture as it was loaded, for the control's
    // present size, and shows it at once (after the transition, when one is on its way). True
    // when it was laid out again now.
    bool Relayout();

    // The composition steps, in the order LoadFromFile runs them.
    void FitPicture() { fitPicture({}); }
    void PlaceOnBackdrop();
    void AddCaption();
    void KeepCopy();
    void PadToFrame();

    bool ComposeOnLoad() const { return m_composeOnLoad; }
    void setComposeOnLoad(bool on) { m_composeOnLoad = on; }
    // 0 shrink to fit, 1 crop to the control (actual size), 2 scale to fit; others: no fit.
    std::uint8_t FitMode() const { return m_fitMode; }
    void setFitMode(std::uint8_t mode) { m_fitMode = mode; }
    bool RandomPlacement() const { return m_randomPlacement; }
    void setRandomPlacement(bool on) { m_randomPlacement = on; }
    // 0 none (Color), 1 BackdropPicture tiled, 2 BackdropPicture stretched.
    std::uint8_t BackdropKind() const { return m_backdropKind; }
    void setBackdropKind(std::uint8_t kind) { m_backdropKind = kind; }
    // The control owns the backdrop it is given (null for none).
    const TPicture* BackdropPicture() const { return m_backdropPicture.get(); }
    void setBackdropPicture(std::unique_ptr<TPicture> picture) {
        m_backdropPicture = std::move(picture);
    }
    const std::string& CaptionText() const { return m_captionText; }
    void setCaptionText(std::string text) { m_captionText = std::move(text); }
    const TFont& CaptionFont() const { return m_captionFont; }
    void setCaptionFont(const TFont& font) { m_captionFont = font; }
    // 0 none, 1 below the picture, 2 above it, 3 bottom of the control, 4 top of the control,
    // 5 at (CaptionX, CaptionY); other values act as 3.
    std::uint8_t CaptionPosition() const { return m_captionPosition; }
    void setCaptionPosition(std::uint8_t position) { m_captionPosition = position; }
    std::int32_t CaptionX() const { return m_captionX; }
    void setCaptionX(std::int32_t x) { m_captionX = x; }
    std::int32_t CaptionY() const { return m_captionY; }
    void setCaptionY(std::int32_t y) { m_captionY = y; }
    // Where the picture proper lies inside the composed Picture.
    raster::Rect PictureArea() const { return m_pictureArea; }
    // The last composed picture before it was padded (null before the first load).
    const TPicture* KeptPicture() const { return m_keptPicture.get(); }
    bool FitToClient() const { return m_fitToClient; }
    void setFitToClient(bool on) { m_fitToClient = on; }

    // The platform's decoders (every format but JPEG) and text drawing (captions). Set by the
    // host; without a decoder only JPEG files load, without a text renderer captions are not
    // drawn. The control does not own them.
    picture::PictureDecoder* pictureDecoder() const { return m_pictureDecoder; }
    void setPictureDecoder(picture::PictureDecoder* decoder) { m_pictureDecoder = decoder; }
    platform::TextRenderer* textRenderer() const { return m_textRenderer; }
    void setTextRenderer(platform::TextRenderer* renderer) { m_textRenderer = renderer; }

private:
    // FitPicture; `sourceSize`, when not empty, is the size the picture had before a reduced
    // JPEG decode, so that the fitted size is the one a full decode would give.
    void fitPicture(raster::Size sourceSize);
    // The goal of a reduced JPEG decode: the fitted size, when the picture will be fitted to
    // the control's present size.
    raster::Size jpegGoal(raster::Size uprightSize) const;
    // The steps from FitPicture to PadToFrame.
    void compose(raster::Size fullSize);

    bool m_composeOnLoad = true;
    std::uint8_t m_fitMode = 0;
    bool m_randomPlacement = false;
    std::uint8_t m_backdropKind = 0;
    std::unique_ptr<TPicture> m_backdropPicture;
    std::string m_captionText;
    TFont m_captionFont;
    std::uint8_t m_captionPosition = 0;
    std::int32_t m_captionX = 0;
    std::int32_t m_captionY = 0;
    raster::Rect m_pictureArea;
    std::unique_ptr<TPicture> m_keptPicture;
    bool m_fitToClient = false;
    // The last picture as loaded, before composition, and the control size it was composed for.
    TPicture m_loadedPicture;
    raster::Size m_loadedFullSize;
    raster::Size m_composedFor;
    bool m_relayoutPending = false;
    picture::PictureDecoder* m_pictureDecoder = nullptr;
    platform::TextRenderer* m_textRenderer = nullptr;
    // ===== end of picture loading and composition =============================================
};

// The published control. It adds nothing to TCustomVantuscreen.
class TVantuscreen : public TCustomVantuscreen {};

}  // namespace transition
