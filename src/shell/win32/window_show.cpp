#include "shell/win32/window_show.h"

#include "picture/win32/wic_picture_decoder.h"
#include "shell/win32/win32_shell_host.h"

namespace shell {

WindowShow::WindowShow(Win32ShellHost& host, HWND owner, bool previewMode, MusicControl* music)
    : m_runner(std::make_unique<SlideshowRunner>(
          host.timers(), std::make_shared<picture::WicPictureDecoder>(), &m_textRenderer,
          previewMode, music)),
      m_control(std::make_unique<ControlWindow>(owner)) {
    // The program is aware of each monitor's scale, so this is the display's own density.
    if (HDC dc = ::GetDC(owner)) {
        m_textRenderer.setDotsPerInch(::GetDeviceCaps(dc, LOGPIXELSY));
        ::ReleaseDC(owner, dc);
    }
    m_control->setControl(&m_runner->Display());
    m_runner->Start();
}

WindowShow::~WindowShow() {
    m_runner->Shutdown();
    // The window lets the control go before either is freed, so no paint or wake-up reaches a
    // freed object.
    m_control.reset();
    m_runner.reset();
}

void WindowShow::OwnerResized() {
    m_control->fitParent();
    m_runner->Display().Relayout();
}

}  // namespace shell
