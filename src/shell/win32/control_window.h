#pragma once

#include <windows.h>

#include "platform/control_surface.h"

namespace shell {

// A child window that hosts the transition control: its WM_PAINT hands the control a device
// that copies the assembled view to the window with SetDIBitsToDevice; the control's
// invalidations become InvalidateRect and its wake-ups a posted message. Pixels are device
// pixels (the program is aware of each monitor's scale).
class ControlWindow final : public platform::ControlSurface, private platform::PaintDevice {
public:
    // A child of `parent` covering its client area.
    explicit ControlWindow(HWND parent);
    ~ControlWindow();
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    HWND handle() const { return m_window; }
    // Attaches the control (both ways) and tells it its bounds; nullptr lets it go.
    void setControl(platform::HostedControl* control);
    // Follows the parent's client area.
    void fitParent();

    bool isUiThread() const override;
    void invalidate(const platform::PixelRect& r) override;
    void invalidateAll() override;
    void repaintNow() override;
    void processEvents() override;
    void wakeUi() override;
    void setClientSize(int width, int height) override;
    void setControlBounds(int left, int top, int width, int height) override;
    void setControlEnabled(bool on) override;
    void setControlVisible(bool on) override;
    void controlDetached(platform::HostedControl& control) override;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();
    void drawView(const platform::ViewPixels& view, const platform::PixelRect& clip,
                  bool transparent) override;
    POINT position() const;

    HWND m_window = nullptr;
    DWORD m_thread = 0;
    platform::HostedControl* m_control = nullptr;
    HDC m_paintDc = nullptr;  // set during WM_PAINT
    bool m_mouseInside = false;
};

}  // namespace shell
