#include "transition/frame_renderer.h"

#include "raster/canvas.h"
#include "raster/random.h"

namespace transition {

FrameRenderer::FrameRenderer(const raster::Bitmap& oldPicture, const raster::Bitmap& newPicture,
                             int style, int step)
    : m_newPicture(newPicture) {
    m_control.setAutoSize(false);
    m_control.setThreaded(false);
    m_control.setColor(0x000000);
    m_control.setBounds(0, 0, newPicture.width(), newPicture.height());
    m_control.setStep(step);
    m_control.setStyle(effects::TShowStyle(style));

    // Show the old view: the old picture on black at the new picture's size, as a finished
    // transition leaves it, and painted once.
    raster::Bitmap oldView(newPicture.width(), newPicture.height());
    raster::drawBitmap(oldView, {0, 0}, oldPicture);
    m_control.setManual(true);
    m_control.setPicture(std::move(oldView));
    m_control.Execute();
    m_control.setProgress(100);
    m_control.Stop();
    m_control.PaintMessage(nullptr);
}

void FrameRenderer::begin(int firstProgress, std::uint32_t seed) {
    // Prepare composes a frame only when Progress changes, and would then draw random numbers
    // before the seed. Start from the end that differs from the first frame wanted, set
    // without a frame by an idle Manual write.
    const bool startAtEnd = firstProgress == 0;
    m_control.setReverse(startAtEnd);
    m_control.setManual(false);
    m_control.setManual(true);
    m_control.setPicture(m_newPicture);
    m_control.Execute();
    m_control.setReverse(false);
    raster::RandSeed(seed);
}

const raster::Bitmap& FrameRenderer::frameAt(int progress) {
    m_control.setProgress(progress);
    return m_control.ScreenBitmap();
}

}  // namespace transition
