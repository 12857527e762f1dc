#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "raster/canvas.h"
#include "support/frame_checks.h"
#include "transition/vantuscreen.h"

namespace transition::testing {

inline raster::Bitmap solidBitmap(int width, int height, raster::ColorRef color) {
    raster::Bitmap bitmap(width, height);
    raster::fillRect(bitmap, bitmap.rect(), color);
    return bitmap;
}

inline bool isSolid(const raster::Bitmap& bitmap, raster::ColorRef color) {
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            if (bitmap.pixelColor(x, y) != color) return false;
        }
    }
    return true;
}

using frame_checks::samePixels;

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

}  // namespace transition::testing
