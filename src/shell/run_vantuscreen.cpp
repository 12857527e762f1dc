#include "shell/run_vantuscreen.h"

#include <QEvent>
#include <QWidget>

#include "picture/qt/qt_picture_decoder.h"
#include "platform/qt/control_widget.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_text_renderer.h"
#include "shell/qt_shell_host.h"

namespace shell {

TRunVantuscreen::TRunVantuscreen(QWidget* Owner, bool PreviewMode, MusicControl* music)
    : m_owner(Owner) {
    platform::registerWindowsFonts();
    m_textRenderer = std::make_unique<platform::QtTextRenderer>();
    // Captions are drawn in the screen's own pixels, as large as the desktop's scale makes text.
    if (Owner)
        m_textRenderer->setPixelScale(Owner->devicePixelRatioF());
    m_runner =
        std::make_unique<SlideshowRunner>(qtTimers(), std::make_shared<picture::QtPictureDecoder>(),
                                          m_textRenderer.get(), PreviewMode, music);

    // The control fills its owner's client area and follows its size.
    m_widget = new platform::ControlWidget(Owner);
    m_widget->setControl(&m_runner->Display());  // attaches both ways
    if (Owner) {
        m_widget->setGeometry(Owner->rect());
        Owner->installEventFilter(this);
    }
    m_widget->show();
    m_runner->Start();
}

TRunVantuscreen::~TRunVantuscreen() {
    m_runner->Shutdown();
    if (m_owner)
        m_owner->removeEventFilter(this);
    // The widget detaches itself from the control as it goes (unless its window took it
    // already), so no paint or wake-up reaches a freed object.
    delete m_widget.data();
    m_runner.reset();
}

QTimer& TRunVantuscreen::Timer() {
    // The runner's timers come from qtTimers().
    return static_cast<QtShellTimer&>(m_runner->Timer()).timer();
}

bool TRunVantuscreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_owner && event->type() == QEvent::Resize && m_widget) {
        m_widget->setGeometry(m_owner->rect());
        m_textRenderer->setPixelScale(m_owner->devicePixelRatioF());
        // The screen changed size: the picture on show fits the new one at once.
        m_runner->Display().Relayout();
    }
    return false;
}

}  // namespace shell
