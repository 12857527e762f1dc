#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/control_surface.h"
#include "raster/canvas.h"
#include "support/frame_checks.h"
#include "transition/vantuscreen.h"

namespace transition::testing {

inline raster::Bitmap solidBitmap(int width, int height, raster::ColorRef color) {
    raster::Bitmap bitmap(width, height);
    raster::fillRect(bitmap, bitmap.rect(), color);
    return bitmap;
}

template <int Bpp>
bool isSolid(const raster::PixelBuffer<Bpp>& bitmap, raster::ColorRef color) {
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            if (bitmap.pixelColor(x, y) != color) return false;
        }
    }
    return true;
}

using frame_checks::samePixels;

// "" when a and b hold the same colours, else where and how they first differ.
template <int BppA, int BppB>
std::string firstDifference(const raster::PixelBuffer<BppA>& a, const raster::PixelBuffer<BppB>& b) {
    if (a.size() != b.size()) return "sizes differ";
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixelColor(x, y) != b.pixelColor(x, y)) {
                return std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(a.pixelColor(x, y)) + " vs " + std::to_string(b.pixelColor(x, y));
            }
        }
    }
    return "";
}

// A host that records what the control asks of it, and paints it into its buffer when asked. The test's own thread plays the
// user-interface thread and services the hand-overs itself.
class RecordingSurface : public platform::ControlSurface {
public:
    bool isUiThread() const override { return std::this_thread::get_id() == m_uiThread; }
    void invalidate(const platform::PixelRect& r) override {
        log.push_back("invalidate " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                      std::to_string(r.right) + "," + std::to_string(r.bottom));
    }
    void invalidateAll() override { log.push_back("invalidateAll"); }
    void repaintNow() override {
        log.push_back("repaint");
        if (control) control->PaintMessage(nullptr);
    }
    void processEvents() override {}
    void wakeUi() override {}
    void setClientSize(int width, int height) override {
        log.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
        if (control) control->SizeMessage(width, height);
    }

    std::vector<std::string> log;
    // When set, repaints and size changes reach the control as a real host's would.
    TCustomVantuscreen* control = nullptr;

private:
    std::thread::id m_uiThread = std::this_thread::get_id();
};

// A host's screen as a 32-bit image: the view is written into it straight (kSurface) or handed
// over a rectangle at a time (kDrawView), as a host without a writable surface receives it.
class ScreenDevice : public platform::PaintDevice {
public:
    enum Mode { kSurface, kDrawView };
    ScreenDevice(int width, int height, Mode mode) : screen(width, height, 0x0f0f0f), m_mode(mode) {}
    platform::ViewSurface viewSurface() override {
        if (m_mode != kSurface) return {};
        return {reinterpret_cast<std::uint32_t*>(screen.row(0)), screen.width(), screen.height(),
                screen.stride()};
    }
    void drawView(const platform::ViewPixels& view, const platform::PixelRect& clip,
                  bool) override {
        ++drawn;
        for (int y = clip.top; y < clip.bottom; ++y) {
            for (int x = clip.left; x < clip.right; ++x) {
                const auto* row = reinterpret_cast<const std::uint8_t*>(view.pixels) +
                                  (y - view.top) * view.stride;
                const std::uint32_t word =
                    reinterpret_cast<const std::uint32_t*>(row)[x - view.left];
                *reinterpret_cast<std::uint32_t*>(screen.pixel(x, y)) = word;
            }
        }
    }
    raster::Bitmap32 screen;
    int drawn = 0;

private:
    Mode m_mode;
};

}  // namespace transition::testing
