#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// A rectangle of window pixels, half-open: left <= x < right, top <= y < bottom.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A view in the screen's format: 32-bit words 0xAARRGGBB, rows `stride` bytes apart.
struct ViewPixels {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

// Where a paint puts the assembled view.
class PaintDevice {
public:
    // Copies `clip` of the view to the same place on the screen in one operation. With
    // `transparent` set, pixels whose alpha byte is 0 are left out (what lies under the control
    // shows through).
    virtual void drawView(const ViewPixels& view, const PixelRect& clip, bool transparent) = 0;

protected:
    ~PaintDevice() = default;
};

// What the transition control needs from the window that hosts it. All calls come from the
// user-interface thread except wakeUi and isUiThread.
class ControlSurface {
public:
    // True on the user-interface thread.
    virtual bool isUiThread() const = 0;
    // Marks r (in the host window's coordinates) for repainting, without erasing.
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

protected:
    ~ControlSurface() = default;
};

}  // namespace platform

namespace platform {

// The control as its host window sees it: the host forwards its paint, size, mouse and wake-up
// events to it.
class HostedControl {
public:
    virtual void hostPaint(PaintDevice& device, const PixelRect& clip) = 0;
    virtual void hostResized(int width, int height) = 0;
    virtual void hostRunHandOvers() = 0;
    virtual void hostMouseEntered() = 0;
    virtual void hostMouseLeft() = 0;

protected:
    ~HostedControl() = default;
};

}  // namespace platform
