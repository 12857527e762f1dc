/*
 * Embeds the widget in a foreign host window and keeps it the host's size. HostWatch reports each
 * later size change to fillHost and ends the program when the host is gone. The show starts at the
 * first real show event.
 */
#include "shell/hack_form.h"

#include <QCoreApplication>
#include <QShowEvent>

#include "platform/qt/x11_windows.h"
#include "shell/host_watch.h"
#include "shell/run_vantuscreen.h"

namespace shell {

THackForm::THackForm(std::uint32_t window) : m_window(window) {
    setAttribute(Qt::WA_NoSystemBackground);
    m_embedded = platform::x11::embedInForeignWindow(this, m_window);
    // Filled once here, because the watch reports only changes after it takes its own first
    // reading.
    const auto size = platform::x11::windowSize(m_window);
    if (size)
        fillHost(size->width, size->height);
    m_hostWatch = std::make_unique<HostWatch>(
        m_window, [this](int width, int height) { fillHost(width, height); },
        [this] {
            // The show and the window go before the event loop is told to end with code 0.
            m_runner.reset();
            hide();
            QCoreApplication::exit(0);
        });
}

void THackForm::fillHost(int width, int height) {
    // The host's device-pixel size is converted by the widget's pixel ratio into widget
    // coordinates.
    const platform::x11::WindowSize size =
        platform::x11::inWidgetPixels({width, height}, devicePixelRatioF());
    setGeometry(0, 0, size.width, size.height);
}

THackForm::~THackForm() {
    // The watch goes first, so no callback can arrive once the runner is gone.
    m_hostWatch.reset();
    m_runner.reset();
}

void THackForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only one runner is ever made, on the first real show.
    if (!event->spontaneous() && !m_runner)
        m_runner = std::make_unique<TRunVantuscreen>(this, false);
}

}  // namespace shell
