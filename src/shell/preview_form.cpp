/*
 * Runs the preview window for PreviewSaver. The constructor gives a black standalone default,
 * embeds the window in the host if one is given, and then calls FormCreate. PreviewSaver sizes the
 * window through FrameExtent, HostClientSize and SetBounds, and it starts and ends the show
 * through the window's calls.
 */
#include "shell/preview_form.h"

#include <QShowEvent>

#include "platform/qt/x11_windows.h"
#include "shell/qt_shell_host.h"
#include "shell/run_vantuscreen.h"

namespace shell {

TPreviewForm::TPreviewForm(std::uint32_t hostWindow)
    : m_hostWindow(hostWindow), m_saver(qtShellHost(), *this, hostWindow) {
    setWindowTitle(QStringLiteral("PreviewForm"));
    // Default geometry; PreviewSaver can replace it through SetBounds.
    setGeometry(235, 129, 517, 392);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    // Embedding happens before FormCreate, so the saver starts with the window already placed.
    CreateParams();
    m_saver.FormCreate();
}

TPreviewForm::~TPreviewForm() {
    // Host watching stops before the runner is freed.
    m_saver.StopWatching();
    m_runner.reset();
}

void TPreviewForm::CreateParams() {
    // A host of 0 means none. If embedding fails, the window stays standalone and is kept off the
    // taskbar and pager.
    if (m_hostWindow != 0)
        m_embedded = platform::x11::embedInForeignWindow(this, m_hostWindow);
    if (!m_embedded)
        platform::x11::keepOffTaskbarAndPager(this);
}

PreviewWindow::Size TPreviewForm::FrameExtent() const {
    // Frame size minus client size: a 519x420 frame around a 517x392 client gives {2, 28}.
    return {frameGeometry().width() - width(), frameGeometry().height() - height()};
}

std::optional<PreviewWindow::Size> TPreviewForm::HostClientSize(std::uint32_t host) const {
    // Empty when the host can no longer be read. Otherwise its device-pixel size is divided by the
    // pixel ratio into widget pixels.
    const auto size = platform::x11::windowSize(host);
    if (!size)
        return std::nullopt;
    const platform::x11::WindowSize client =
        platform::x11::inWidgetPixels(*size, devicePixelRatioF());
    return Size{client.width, client.height};
}

void TPreviewForm::SetBounds(const PreviewBounds& bounds) {
    setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
}

SlideshowRunner* TPreviewForm::Slideshow() {
    return m_runner ? &m_runner->Runner() : nullptr;
}

void TPreviewForm::StartSlideshow() {
    m_runner = std::make_unique<TRunVantuscreen>(this, true);
}

void TPreviewForm::EndSlideshow() {
    m_runner.reset();
}

void TPreviewForm::HideWindow() {
    hide();
}

void TPreviewForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Unlike the full-screen form, every non-spontaneous show calls FormShow again.
    if (!event->spontaneous())
        m_saver.FormShow();
}

}  // namespace shell
