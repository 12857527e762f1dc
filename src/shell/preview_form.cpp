#include "shell/preview_form.h"

#include <QCoreApplication>
#include <QShowEvent>

#include "platform/qt/x11_windows.h"
#include "shell/host_watch.h"
#include "shell/run_vantuscreen.h"

namespace shell {

TPreviewForm::TPreviewForm(std::uint32_t hostWindow) : m_hostWindow(hostWindow) {
    setWindowTitle(QStringLiteral("PreviewForm"));
    setGeometry(235, 129, 517, 392);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    CreateParams();
    FormCreate();
}

TPreviewForm::~TPreviewForm() {
    m_hostWatch.reset();
    m_runner.reset();
}

void TPreviewForm::CreateParams() {
    if (m_hostWindow != 0)
        m_embedded = platform::x11::embedInForeignWindow(this, m_hostWindow);
    if (!m_embedded)
        platform::x11::keepOffTaskbarAndPager(this);
}

void TPreviewForm::FormCreate() {
    if (m_hostWindow == 0)
        return;
    // The frame (none for a child window) lies above and left of the host's client area, and
    // the client area reaches over the host's right and bottom edges, which clip it.
    const int frameWidth = frameGeometry().width() - width();
    const int frameHeight = frameGeometry().height() - height();
    const int left = -frameWidth;
    const int top = -frameHeight;
    const auto host = platform::x11::windowSize(m_hostWindow);
    const platform::x11::WindowSize client =
        host ? platform::x11::inWidgetPixels(*host, devicePixelRatioF()) : platform::x11::WindowSize{};
    const int hostWidth = client.width;
    const int hostHeight = client.height;
    setGeometry(left, top, hostWidth - left + 10, hostHeight - top + 10);

    // The program ends when the host goes, so no preview lingers holding the single-instance
    // guard.
    m_hostWatch = std::make_unique<HostWatch>(m_hostWindow, nullptr, [this] { hostGone(); });
}

void TPreviewForm::hostGone() {
    m_runner.reset();
    hide();
    QCoreApplication::exit(0);
}

void TPreviewForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous() && !m_runner)
        FormShow();
}

void TPreviewForm::FormShow() {
    m_runner = std::make_unique<TRunVantuscreen>(this, true);
}

}  // namespace shell
