#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

// A rectangle of window pixels, half-open: left <= x < right, top <= y < bottom.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Pixels of the view in the screen's format: 32-bit words 0xAARRGGBB, rows `stride` bytes
// apart. `pixels` is the view pixel (left, top); the block is width x height pixels.
struct ViewPixels {
    const std::uint32_t* pixels = nullptr;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

// A surface the view may be written into directly, in the format of ViewPixels: the control's
// pixel (x, y), 0 <= x < width and 0 <= y < height, is the word at pixels + y * stride bytes,
// x words on.
struct ViewSurface {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

// Where a paint puts the assembled view.
class PaintDevice {
public:
    // The surface this paint may write its opaque pixels into, each pixel once and only within
    // the paint's rectangles; none (null pixels) when the host has none to give. Without one,
    // each rectangle is assembled aside and handed over by drawView.
    virtual ViewSurface viewSurface() { return {}; }
    // Copies `clip` of the view, which `view` holds, to the same place on the screen in one
    // operation. With `transparent` set, pixels whose alpha byte is 0 are left out (what lies
    // under the control shows through).
    virtual void drawView(const ViewPixels& view, const PixelRect& clip, bool transparent) = 0;

protected:
    ~PaintDevice() = default;
};

class HostedControl;

// What the transition control needs from the window that hosts it. All calls come from the
// user-interface thread except wakeUi and isUiThread.
//
// Rectangles and positions are in the coordinates of the host's parent: the control's
// position (Left, Top) is where the host lies in its parent.
class ControlSurface {
public:
    // True on the user-interface thread.
    virtual bool isUiThread() const = 0;
    // Marks r (in the parent's coordinates, the control's position included) for repainting,
    // without erasing.
    virtual void invalidate(const PixelRect& r) = 0;
    // Marks the whole control for repainting.
    virtual void invalidateAll() = 0;
    // Paints the marked areas now, before returning.
    virtual void repaintNow() = 0;
    // Lets the user interface handle the events that are waiting (pacing without a worker).
    virtual void processEvents() = 0;
    // Asks the user-interface thread to run the control's pending hand-overs soon. Called from
    // any thread.
    virtual void wakeUi() = 0;
    // The control's client size follows its picture (AutoSize).
    virtual void setClientSize(int width, int height) = 0;
    // The control was placed: the host moves and resizes to (left, top, width, height).
    virtual void setControlBounds(int left, int top, int width, int height) {
        setClientSize(width, height);
        (void)left, (void)top;
    }
    // The control's Enabled and Visible.
    virtual void setControlEnabled(bool) {}
    virtual void setControlVisible(bool) {}
    // The control no longer paints through this host (it was given another, or none, or is
    // being destroyed): the host forgets it.
    virtual void controlDetached(HostedControl&) {}

protected:
    ~ControlSurface() = default;
};

}  // namespace platform

namespace platform {

enum class MouseButton { Left, Right, Middle };

// Keys and buttons held during a mouse event, and whether a press is the second of a double
// click: a set of ShiftFlag bits.
enum ShiftFlag : unsigned {
    kShiftKey = 1u << 0,
    kAltKey = 1u << 1,
    kCtrlKey = 1u << 2,
    kLeftButton = 1u << 3,
    kRightButton = 1u << 4,
    kMiddleButton = 1u << 5,
    kDoubleClick = 1u << 6,
};
using ShiftState = unsigned;

// The control as its host window sees it: the host forwards its paint, size, position, mouse
// and wake-up events to it. Any of the mouse calls may free the control (an owner's handler):
// the host learns it through controlDetached before the call returns.
class HostedControl {
public:
    // One paint: the view is assembled within each rectangle of `clips` and presented.
    virtual void hostPaint(PaintDevice& device, std::span<const PixelRect> clips) = 0;
    virtual void hostResized(int width, int height) = 0;
    // The host now lies at (left, top) in its parent.
    virtual void hostMoved(int left, int top) = 0;
    virtual void hostRunHandOvers() = 0;
    virtual void hostMouseEntered() = 0;
    virtual void hostMouseLeft() = 0;
    // Mouse presses, moves and releases at (x, y) in the control; a press with kDoubleClick is
    // the second press of a double click.
    virtual void hostMouseDown(MouseButton button, ShiftState shift, int x, int y) = 0;
    virtual void hostMouseMove(ShiftState shift, int x, int y) = 0;
    virtual void hostMouseUp(MouseButton button, ShiftState shift, int x, int y) = 0;
    // The host attaches the control to itself (surface) or lets it go (nullptr, also when the
    // host is destroyed): the control paints through it from now on, or no longer.
    virtual void hostAttached(ControlSurface* surface) = 0;
    virtual void hostDetached(ControlSurface& surface) = 0;

protected:
    ~HostedControl() = default;
};

}  // namespace platform
