// The control's own per-frame work at 1920x1080 and 3840x2160: composing a built-in and a
// library frame, assembling the view in PaintBuffer, and handing it to a Qt surface, against a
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

// Paint: colour, the frame at its place, all in the 32-bit view buffer.
void BM_AssembleView(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    transition::FrameRenderer renderer(noiseBitmap(w, h, 1), noiseBitmap(w, h, 2), 5, 4);
    transition::TVantuscreen& control = renderer.control();
    for (auto _ : state) {
        control.PaintMessage(nullptr);
        benchmark::DoNotOptimize(control.PaintBuffer().row(0));
    }
}

// What the host does with the view: one drawImage onto an RGB32 surface, as Qt's raster
// backing store receives it.
class ImageDevice : public platform::PaintDevice {
public:
    explicit ImageDevice(QImage& target) : m_target(target) {}
    void drawView(const platform::ViewPixels& view, const platform::PixelRect& clip, bool) override {
        const QImage image(reinterpret_cast<const uchar*>(view.pixels), view.width, view.height,
                           qsizetype(view.stride), QImage::Format_RGB32);
        QPainter painter(&m_target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const QRect r(QPoint(clip.left, clip.top), QPoint(clip.right - 1, clip.bottom - 1));
        painter.drawImage(r, image, r);
    }

private:
    QImage& m_target;
};

void BM_PaintToSurface(benchmark::State& state) {
    const auto [w, h] = sizeOf(state);
    transition::FrameRenderer renderer(noiseBitmap(w, h, 1), noiseBitmap(w, h, 2), 5, 4);
    QImage surface(w, h, QImage::Format_RGB32);
    ImageDevice device(surface);
    for (auto _ : state) {
        renderer.control().PaintMessage(&device);
        benchmark::DoNotOptimize(surface.constBits());
    }
}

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
