#include "shell/fullscreen_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

#include "platform/qt/control_widget.h"
#include "platform/qt/cursor_display.h"
#include "platform/qt/qt_text_renderer.h"
#include "platform/qt/termination_signals.h"
#include "platform/qt/x11_windows.h"
#include "raster/random.h"
#include "settings/saver_code_page.h"
#include "settings/saver_setting.h"
#include "shell/music_control.h"
#include "shell/run_vantuscreen.h"
#include "shell/saver_password.h"

namespace shell {
namespace {

using settings::SaverSetting;

ExitSettings exitSettings() {
    ExitSettings s;
    s.MouseMove = SaverSetting.MouseMove;
    s.MousePress = SaverSetting.MousePress;
    s.KeyboardPress = SaverSetting.KeyboardPress;
    s.ShowCursor = SaverSetting.ShowCursor;
    s.OnlyEscKeyExit = SaverSetting.OnlyEscKeyExit;
    return s;
}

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

QColor windowsColor(settings::TColor color) {
    return QColor(color & 0xff, (color >> 8) & 0xff, (color >> 16) & 0xff);
}

void paintSolid(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, color);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

}  // namespace

int TFullscreenForm::MouseMoveAllowance = kMouseMoveAllowance;

std::string ExitMessageText(const std::string& nagText) {
    std::string text;
    for (std::size_t i = 0; i < nagText.size(); ++i) {
        if (nagText.compare(i, 2, "$$") == 0) {
            text += "\r\n";
            ++i;
        } else {
            text += nagText[i];
        }
    }
    return text;
}

TFullscreenForm::TFullscreenForm(MusicControl& music) : m_music(music) {
    setWindowFlags(kSaverWindowFlags);
    setWindowTitle(QStringLiteral("imagesaver"));
    platform::x11::keepOffTaskbarAndPager(this);
    paintSolid(*this, Qt::black);
    verifyPassword = VerifySaverPassword;
    showExitMessage = [](const std::string& text) {
        QString shown = platform::decodeText(text);
        shown.remove(QLatin1Char('\r'));
        QMessageBox::information(nullptr, QString(), shown, QMessageBox::Ok);
    };
    m_mouseTimer.setInterval(1000);
    QObject::connect(&m_mouseTimer, &QTimer::timeout, this, [this] { MouseTimerTimer(); });
    m_mouseTimer.start();
    qApp->installEventFilter(this);
    followScreens();
    FormCreate();
}

TFullscreenForm::~TFullscreenForm() {
    qApp->removeEventFilter(this);
    m_runner.reset();  // before the widgets it lives in go
}

void TFullscreenForm::FormCreate() {
    raster::RandomizeFromClock();
    MouseMoveAllowance = kMouseMoveAllowance;
}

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

void TFullscreenForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || m_onShow)
        return;
    m_onShow = true;
    FormShow();
}

void TFullscreenForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_onShow = false;
}

void TFullscreenForm::FormShow() {
    SetSaverRunning(false, !SaverSetting.ShowCursor);
    platform::IgnoreInterruptSignals(SaverPasswordRequired());
    // Qt's full-screen state alone leaves a small window when no window manager runs: the
    // geometry is the screen's as well.
    setWindowState(windowState() | Qt::WindowFullScreen);
    if (m_covers.empty())
        coverScreens();
    guardScreens();
    activateWindow();
    m_music.StartMusic();
    if (m_runner) {
        m_runner->Display().Execute();
    } else {
        m_runner = std::make_unique<TRunVantuscreen>(this, false, &m_music);
    }
    if (platform::ControlWidget* widget = m_runner->DisplayWidget())
        widget->repaint();
}

void TFullscreenForm::MouseTimerTimer() {
    MouseMoveAllowance = kMouseMoveAllowance;
}

bool TFullscreenForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && isScreenCover(watched)) {
        // A cover that closed would leave its screen to the desktop.
        if (!m_closed) {
            event->ignore();
            TryClose();
            return true;
        }
        return false;
    }
    // Each input reaches the filter once at its window and again for every widget it passes
    // through; it counts once, at the window.
    if (!isVisible() || m_closed || !watched->isWindowType())
        return false;
    const SaverInput input = inputOf(event);
    if (input == SaverInput::Other)
        return false;
    const bool esc = input == SaverInput::KeyDown &&
                     static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
    const ExitDecision decision =
        ApplicationMessage(exitSettings(), input, esc, MouseMoveAllowance);
    if (decision.tryClose)
        TryClose();
    return decision.handled;
}

void TFullscreenForm::TryClose() {
    if (m_closed || m_verifying)
        return;
    // The password dialog needs the input and a place in front.
    m_guard.setYielding(true);
    platform::ShowCursor(true);
    m_verifying = true;
    const bool confirmed = verifyPassword(std::uint32_t(winId()), true);
    m_verifying = false;
    if (confirmed) {
        m_closeConfirmed = true;
        // Inside a close request the request itself closes the window (Qt ignores a nested
        // close), so the closing steps run here.
        if (m_inCloseRequest) {
            FormClose();
        } else {
            close();
        }
    }
    m_guard.setYielding(false);
    if (!SaverSetting.ShowCursor)
        platform::ShowCursor(false);
    MouseMoveAllowance = kMouseMoveAllowance;
}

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

void TFullscreenForm::coverScreensAgain() {
    if (!m_onShow || m_closed)
        return;
    m_covers.clear();
    coverScreens();
    if (m_guard.engaged())
        guardScreens();
}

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

void TFullscreenForm::SetSaverRunning(bool Leaving, bool ChangeCursor) {
    // Linux desktops have no system-wide "saver running" flag to set: only the cursor changes.
    if (ChangeCursor)
        platform::ShowCursor(Leaving);
}

void TFullscreenForm::closeEvent(QCloseEvent* event) {
    // A close request from outside (a window manager's close key, any X client) is exit input
    // like any other: it goes through the password.
    if (!m_closeConfirmed) {
        m_inCloseRequest = true;
        TryClose();
        m_inCloseRequest = false;
        if (!m_closeConfirmed) {
            event->ignore();
            return;
        }
    }
    if (!m_closed)
        FormClose();
    event->accept();
}

void TFullscreenForm::FormClose() {
    m_closed = true;
    m_music.ClearPlaylist();
    m_music.StopMusic();
    if (m_runner) {
        m_runner->Display().Stop();
        m_runner->Timer().stop();
    }
    m_mouseTimer.stop();
    m_guard.release();
    SetSaverRunning(true, true);
    hide();
    for (auto& cover : m_covers)
        cover->hide();
    if (SaverSetting.Build_AddNagWindow && !SaverSetting.nagText.empty()) {
        showExitMessage(ExitMessageText(settings::SaverTextToUtf8(SaverSetting.nagText)));
    }
}

}  // namespace shell
