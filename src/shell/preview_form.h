#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

#include "shell/core/preview_saver.h"

namespace shell {

class TRunVantuscreen;

// The live preview: with a host window it becomes a child of that (foreign X11) window and
// covers its client area; without one it is an ordinary 517x392 window captioned
// "PreviewForm" whose closing ends the program. It runs the show in preview mode (no
// captions, no background picture, no music, no input) and ends when its host goes away.
// The procedures are PreviewSaver's; this is its window on Qt and X11.
class TPreviewForm : public QWidget, private PreviewWindow {
public:
    explicit TPreviewForm(std::uint32_t hostWindow);
    ~TPreviewForm() override;

    std::uint32_t hostWindow() const { return m_hostWindow; }
    // True when the form lives inside its host window.
    bool embedded() const { return m_embedded; }
    TRunVantuscreen* runner() const { return m_runner.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateParams();

    // PreviewWindow
    Size FrameExtent() const override;
    std::optional<Size> HostClientSize(std::uint32_t host) const override;
    void SetBounds(const PreviewBounds& bounds) override;
    SlideshowRunner* Slideshow() override;
    void StartSlideshow() override;
    void EndSlideshow() override;
    void HideWindow() override;

    std::uint32_t m_hostWindow;
    bool m_embedded = false;
    std::unique_ptr<TRunVantuscreen> m_runner;
    PreviewSaver m_saver;
};

}  // namespace shell
