#pragma once

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "picture/metafile.h"
#include "picture/metafile_writer.h"
#include "support/qt_application.h"

namespace metafiletest {

using testsupport::Bytes;
using testsupport::colorRef;
using testsupport::EmfWriter;
using testsupport::WmfWriter;

// Text needs the GUI application; one for the whole test program.
inline void ensureGuiApplication() { qt_test::ensureApplication<QGuiApplication>(); }

constexpr std::uint32_t kBackground = colorRef(0x20, 0x40, 0x60);
constexpr std::uint32_t kRed = colorRef(255, 0, 0);
constexpr std::uint32_t kGreen = colorRef(0, 255, 0);
constexpr std::uint32_t kBlue = colorRef(0, 0, 255);
constexpr std::uint32_t kBlack = colorRef(0, 0, 0);
constexpr std::uint32_t kWhite = colorRef(255, 255, 255);

// Plays a metafile; fails the test when it does not play.
inline picture::MetafileImage play(const Bytes& file, std::uint32_t background = kBackground) {
    ensureGuiApplication();
    picture::MetafileImage image;
    EXPECT_TRUE(picture::playMetafile(file.data(), file.size(), background, image));
    return image;
}

// The colour at (x, y) as a Windows colour value.
inline std::uint32_t at(const picture::MetafileImage& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0xFFFFFFFF;
    const std::uint8_t* p = image.bgr.data() + (std::size_t(y) * std::size_t(image.width) + std::size_t(x)) * 3;
    return colorRef(p[2], p[1], p[0]);
}

// Pixels of colour `c` inside the rectangle [x0, x1) x [y0, y1).
inline int countColor(const picture::MetafileImage& image, std::uint32_t c, int x0, int y0,
                      int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += at(image, x, y) == c;
    return n;
}

// Pixels that differ from `c` inside the rectangle.
inline int countOther(const picture::MetafileImage& image, std::uint32_t c, int x0, int y0,
                      int x1, int y1) {
    return (x1 - x0) * (y1 - y0) - countColor(image, c, x0, y0, x1, y1);
}

// The bounding box [left, top, right, bottom) of the pixels that differ from `c`; all zero
// when every pixel is `c`.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
};
inline Box inkBox(const picture::MetafileImage& image, std::uint32_t c) {
    Box b{image.width, image.height, 0, 0};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (at(image, x, y) != c) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    if (b.right == 0) b = Box{};
    return b;
}

// Solid brush and null pen in a WMF, as objects 0 and 1, selected.
inline WmfWriter& solidFill(WmfWriter& w, std::uint32_t c) {
    return w.createBrush(0, c).selectObject(0).createPen(5, 0, 0).selectObject(1);
}
inline EmfWriter& solidFill(EmfWriter& w, std::uint32_t c) {
    return w.createBrush(1, 0, c).selectObject(1).selectObject(0x80000008u);  // NULL_PEN
}

}  // namespace metafiletest
