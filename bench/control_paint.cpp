// The control's own per-frame work at 1920x1080 and 3840x2160: composing a built-in and a
// library frame, assembling the view into a Qt surface or handing it over, against a
// plain memcpy of one 24-bit frame and of one 32-bit view.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "raster/canvas.h"
#include "bench_pictures.h"
#include "transition/frame_renderer.h"

namespace {

using bench::FrameSize;
using bench::noiseBitmap;
constexpr const FrameSize (&kSizes)[2] = bench::kFrameSizes;

const FrameSize& sizeOf(const benchmark::State& state) { return kSizes[state.range(0)]; }

void BM_Memcpy24(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    std::vector<std::uint8_t> a(std::size_t(w) * h * 3, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
}

void BM_Memcpy32(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    std::vector<std::uint8_t> a(std::size_t(w) * h * 4, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
}

// One whole frame of a style through the control: the old picture copied, the new one drawn
// through the style's rectangles or region, the frame events.
void frameOfStyle(benchmark::State& state, int style) {
    const auto [w, h] = sizeOf(state);
    transition::FrameRenderer renderer(noiseBitmap(w, h, 1), noiseBitmap(w, h, 2), style, 4);
    renderer.begin(50, 1);
    int progress = 50;
    for (auto _ : state) {
        progress = progress == 50 ? 51 : 50;
        benchmark::DoNotOptimize(renderer.frameAt(progress).row(0));
    }
}
void BM_FrameRevealFromLeft(benchmark::State& state) { frameOfStyle(state, 5); }
void BM_FrameCircularReveal(benchmark::State& state) { frameOfStyle(state, 84); }
void BM_FrameBlindVertically(benchmark::State& state) { frameOfStyle(state, 136); }

// What the host does with the view: it offers its RGB32 surface, as Qt's raster backing store
// does, and the view is assembled straight into it; or (a host without one) each rectangle is
// assembled aside and drawn with drawImage.
class ImageDevice : public platform::PaintDevice {
public:
    ImageDevice(QImage& target, bool writable) : m_target(target), m_writable(writable) {}
    platform::ViewSurface viewSurface() override {
        if (!m_writable) return {};
        return {reinterpret_cast<std::uint32_t*>(m_target.bits()), m_target.width(),
                m_target.height(), m_target.bytesPerLine()};
    }
    void drawView(const platform::ViewPixels& view, const platform::PixelRect& clip, bool) override {
        const QImage image(reinterpret_cast<const uchar*>(view.pixels), view.width, view.height,
                           qsizetype(view.stride), QImage::Format_RGB32);
        QPainter painter(&m_target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect r(QPoint(clip.left, clip.top), QPoint(clip.right - 1, clip.bottom - 1));
        painter.drawImage(r, image, r.translated(-view.left, -view.top));
    }

private:
    QImage& m_target;
    bool m_writable;
};

void paintToSurface(benchmark::State& state, bool writable) {
    const auto [w, h] = sizeOf(state);
    transition::FrameRenderer renderer(noiseBitmap(w, h, 1), noiseBitmap(w, h, 2), 5, 4);
    QImage surface(w, h, QImage::Format_RGB32);
    ImageDevice device(surface, writable);
    for (auto _ : state) {
        renderer.control().PaintMessage(&device);
        benchmark::DoNotOptimize(surface.constBits());
    }
}
// Paint: colour, the frame at its place, straight into the host's surface.
void BM_AssembleView(benchmark::State& state) { paintToSurface(state, true); }
void BM_PaintToSurface(benchmark::State& state) { paintToSurface(state, false); }

#define FRAME_BENCHMARK(fn) BENCHMARK(fn)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond)
FRAME_BENCHMARK(BM_Memcpy24);
FRAME_BENCHMARK(BM_Memcpy32);
FRAME_BENCHMARK(BM_FrameRevealFromLeft);
FRAME_BENCHMARK(BM_FrameCircularReveal);
FRAME_BENCHMARK(BM_FrameBlindVertically);
FRAME_BENCHMARK(BM_AssembleView);
FRAME_BENCHMARK(BM_PaintToSurface);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
