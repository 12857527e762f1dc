/*
 * Runs the full-screen saver window for FullscreenSaver, which drives it through the
 * FullscreenWindow calls. The form covers the primary screen, and one plain cover window per other
 * screen is kept in m_covers. The constructor installs an application-wide event filter, which
 * turns Qt input into SaverInput for m_saver.Input and sends a cover's close request to TryClose.
 * Screen changes restart one zero-interval timer, so a burst of them rebuilds the covers once.
 * m_onShow, set on the first real show, gates both FormShow and the rebuilding.
 */
#include "shell/fullscreen_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

#include "platform/qt/control_widget.h"
#include "platform/qt/x11_windows.h"
#include "settings/saver_setting.h"
#include "shell/qt_shell_host.h"
#include "shell/run_vantuscreen.h"

namespace shell {
namespace {

using settings::SaverSetting;

// Maps a Qt event to the saver's input kind. A button other than left, right or middle, and any
// event type not listed, gives Other, which the filter lets pass untouched.
SaverInput inputOf(const QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            return SaverInput::KeyDown;
        case QEvent::MouseMove:
            return SaverInput::MouseMove;
        case QEvent::MouseButtonPress:
            switch (static_cast<const QMouseEvent*>(event)->button()) {
                case Qt::LeftButton:
                    return SaverInput::LeftButtonDown;
                case Qt::RightButton:
                    return SaverInput::RightButtonDown;
                case Qt::MiddleButton:
                    return SaverInput::MiddleButtonDown;
                default:
                    return SaverInput::Other;
            }
        case QEvent::MouseButtonDblClick:
            return SaverInput::DoubleClick;
        case QEvent::Wheel:
            return SaverInput::Wheel;
        default:
            return SaverInput::Other;
    }
}

// Override-redirect: no window manager stacks, frames or focuses these windows; the guard
// keeps them in front.
constexpr Qt::WindowFlags kSaverWindowFlags = Qt::Window | Qt::FramelessWindowHint |
                                              Qt::WindowStaysOnTopHint |
                                              Qt::X11BypassWindowManagerHint;

// Unpacks red from the low byte, then green, then blue: 0x00FF8040 gives red 0x40, green 0x80,
// blue 0xFF.
QColor windowsColor(settings::TColor color) {
    return QColor(color & 0xff, (color >> 8) & 0xff, (color >> 16) & 0xff);
}

// Sets the Window role and turns on auto-fill, so Qt fills the whole widget with the colour before
// any painting.
void paintSolid(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, color);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

}  // namespace

// A reference to FullscreenSaver's own counter, so a write through either name changes the same
// int.
int& TFullscreenForm::MouseMoveAllowance = FullscreenSaver::MouseMoveAllowance;

// m_saver receives *this as its window while the form is still being built. verifyPassword and
// showExitMessage bind to the saver's members, so they must stay declared after m_saver.
TFullscreenForm::TFullscreenForm(MusicControl& music)
    : m_music(music),
      m_saver(qtShellHost(), *this, music),
      verifyPassword(m_saver.verifyPassword),
      showExitMessage(m_saver.showExitMessage) {
    setWindowFlags(kSaverWindowFlags);
    setWindowTitle(QStringLiteral("imagesaver"));
    platform::x11::keepOffTaskbarAndPager(this);
    paintSolid(*this, Qt::black);
    qApp->installEventFilter(this);
    followScreens();
}

// The filter goes first so that no application event reaches a form whose members are being
// destroyed.
TFullscreenForm::~TFullscreenForm() {
    qApp->removeEventFilter(this);
    m_runner.reset();  // before the widgets it lives in go
}

// Qt's screens other than the primary come first. Each Xinerama head is then divided by the
// primary's pixel ratio: with ratio 2, a head of 3840x2160 at x 3840 becomes 1920x1080 at x 1920.
// The head is added only when it is not empty and no known rectangle contains it. It also joins
// `known`, so a head reported twice is covered once.
std::vector<QRect> TFullscreenForm::screensToCover() {
    QScreen* primary = QGuiApplication::primaryScreen();
    std::vector<QRect> known;
    for (QScreen* screen : QGuiApplication::screens())
        known.push_back(screen->geometry());
    std::vector<QRect> others;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            others.push_back(screen->geometry());
    }
    // Heads that only Xinerama reports (Qt follows RandR): covered as well.
    const qreal ratio = primary ? primary->devicePixelRatio() : 1.0;
    for (const platform::x11::HeadRect& head : platform::x11::xineramaHeads()) {
        const QRect rect(int(head.x / ratio), int(head.y / ratio), int(head.width / ratio),
                         int(head.height / ratio));
        const bool coveredAlready = std::any_of(known.begin(), known.end(), [&](const QRect& k) {
            return k.contains(rect);
        });
        if (!coveredAlready && !rect.isEmpty()) {
            known.push_back(rect);
            others.push_back(rect);
        }
    }
    return others;
}

// The form takes the primary's geometry, and every other rectangle gets its own cover.
// WA_QuitOnClose is off, so closing a cover cannot end the application.
void TFullscreenForm::coverScreens() {
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        setGeometry(primary->geometry());
    const QColor background = windowsColor(SaverSetting.BackgroundColor);
    for (const QRect& geometry : screensToCover()) {
        auto cover = std::make_unique<QWidget>();
        cover->setWindowFlags(kSaverWindowFlags);
        cover->setAttribute(Qt::WA_QuitOnClose, false);
        platform::x11::keepOffTaskbarAndPager(cover.get());
        paintSolid(*cover, background);
        cover->setGeometry(geometry);
        cover->show();
        m_covers.push_back(std::move(cover));
    }
}

// Spontaneous shows, and any show after the first until a real hide, do not repeat FormShow.
void TFullscreenForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || m_onShow)
        return;
    m_onShow = true;
    m_saver.FormShow();
}

void TFullscreenForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_onShow = false;
}

// Covers already made are kept; only coverScreensAgain clears them. Guarding follows the covering,
// so the guard gets the current covers.
void TFullscreenForm::CoverScreens() {
    // Qt's full-screen state alone leaves a small window when no window manager runs: the
    // geometry is the screen's as well.
    setWindowState(windowState() | Qt::WindowFullScreen);
    if (m_covers.empty())
        coverScreens();
    guardScreens();
    activateWindow();
}

// Null until StartSlideshow has run.
SlideshowRunner* TFullscreenForm::Slideshow() {
    return m_runner ? &m_runner->Runner() : nullptr;
}

// Replaces any running show with a full-screen one (not preview) that drives the music.
void TFullscreenForm::StartSlideshow() {
    m_runner = std::make_unique<TRunVantuscreen>(this, false, &m_music);
}

// Paints at once instead of queuing an update.
void TFullscreenForm::RepaintShow() {
    if (m_runner) {
        if (platform::ControlWidget* widget = m_runner->DisplayWidget())
            widget->repaint();
    }
}

void TFullscreenForm::YieldInput(bool yielding) {
    m_guard.setYielding(yielding);
}

void TFullscreenForm::ReleaseScreens() {
    m_guard.release();
}

// Covers are hidden, not freed; they stay in m_covers.
void TFullscreenForm::HideWindows() {
    hide();
    for (auto& cover : m_covers)
        cover->hide();
}

void TFullscreenForm::Close() {
    close();
}

// winId() creates the native window if it does not exist yet.
std::uint32_t TFullscreenForm::NativeWindow() const {
    return std::uint32_t(winId());
}

// A cover's close is refused and turned into a close attempt until the saver has closed; from then
// on it passes through. isWindowType() holds for QWindow objects, so each input is counted once,
// at the window level. The saver's answer decides whether the event is consumed.
bool TFullscreenForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && isScreenCover(watched)) {
        // A cover that closed would leave its screen to the desktop.
        if (!m_saver.Closed()) {
            event->ignore();
            TryClose();
            return true;
        }
        return false;
    }
    // Each input reaches the filter once at its window and again for every widget it passes
    // through; it counts once, at the window.
    if (!isVisible() || m_saver.Closed() || !watched->isWindowType())
        return false;
    // Anything that is not saver input goes on to its receiver untouched.
    const SaverInput input = inputOf(event);
    if (input == SaverInput::Other)
        return false;
    // Escape is flagged on its own because the saver treats it apart from other keys.
    const bool esc = input == SaverInput::KeyDown &&
                     static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
    return m_saver.Input(input, esc);
}

void TFullscreenForm::TryClose() {
    m_saver.TryClose();
}

// Restarting the active single-shot timer only pushes back its timeout, so signals that arrive in
// one pass of the event loop give one rebuild. Every screen's geometry change, each added screen
// (now also watched), each removal and each primary change all start that timer. All connections
// use this form as context, so they end with it.
void TFullscreenForm::followScreens() {
    // One new cover for a burst of changes (a new screen comes with its size and a new primary).
    m_screensChanged.setSingleShot(true);
    m_screensChanged.setInterval(0);
    QObject::connect(&m_screensChanged, &QTimer::timeout, this, [this] { coverScreensAgain(); });
    auto changed = [this] { m_screensChanged.start(); };
    auto watch = [this, changed](QScreen* screen) {
        QObject::connect(screen, &QScreen::geometryChanged, this, changed);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    QObject::connect(qApp, &QGuiApplication::screenAdded, this, [watch, changed](QScreen* s) {
        watch(s);
        changed();
    });
    QObject::connect(qApp, &QGuiApplication::screenRemoved, this, changed);
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, this, changed);
}

// Does nothing before the first show or after the saver has closed. All covers are freed and made
// anew. The guard is re-engaged only if it was engaged, so that it holds the new covers.
void TFullscreenForm::coverScreensAgain() {
    if (!m_onShow || m_saver.Closed())
        return;
    m_covers.clear();
    coverScreens();
    if (m_guard.engaged())
        guardScreens();
}

// The guard gets raw pointers; the covers stay owned by m_covers.
void TFullscreenForm::guardScreens() {
    std::vector<QWidget*> covers;
    for (const auto& cover : m_covers)
        covers.push_back(cover.get());
    m_guard.engage(this, covers);
}

bool TFullscreenForm::isScreenCover(const QObject* object) const {
    for (const auto& cover : m_covers) {
        if (cover.get() == object)
            return true;
    }
    return false;
}

// The close goes ahead only when the saver agrees to it; otherwise the window stays.
void TFullscreenForm::closeEvent(QCloseEvent* event) {
    // A close request from outside (a window manager's close key, any X client) is exit input
    // like any other: it goes through the password.
    if (m_saver.CloseRequest()) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace shell
