#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>

#include "platform/qt/control_widget.h"
#include "shell/core/slideshow_runner.h"
#include "transition/vantuscreen.h"

class QWidget;

namespace platform {
class QtTextRenderer;
}  // namespace platform

namespace shell {

class MusicControl;
class QtShellTimer;

// The slideshow (SlideshowRunner) in a Qt window: its control fills the whole client area of
// the owner window and follows its size, captions drawn at the window's scale.
class TRunVantuscreen : public QObject {
public:
    // Builds the control inside `Owner`, configures it and starts the show (first tick after
    // 100 ms). In preview mode there are no captions and no background picture, and pictures are
    // composed to the control's size. `music` receives the MP3 player choice (may be null).
    TRunVantuscreen(QWidget* Owner, bool PreviewMode, MusicControl* music = nullptr);
    // Stops a running transition and frees the control and its widget.
    ~TRunVantuscreen() override;

    SlideshowRunner& Runner() { return *m_runner; }
    transition::TVantuscreen& Display() { return m_runner->Display(); }
    QTimer& Timer();
    const std::string& CurrentFile() const { return m_runner->CurrentFile(); }
    int CurrentIndex() const { return m_runner->CurrentIndex(); }
    bool PreviewMode() const { return m_runner->PreviewMode(); }
    bool FirstShow() const { return m_runner->FirstShow(); }
    // The widget that hosts the control.
    platform::ControlWidget* DisplayWidget() const { return m_widget; }

    void ApplySettings() { m_runner->ApplySettings(); }
    void TimerTick() { m_runner->TimerTick(); }
    void NextPicture() { m_runner->NextPicture(); }
    void UpdateCaption() { m_runner->UpdateCaption(); }
    void StartTransition() { m_runner->StartTransition(); }
    void TransitionComplete() { m_runner->TransitionComplete(); }
    bool SplashPending() { return m_runner->SplashPending(); }
    bool StepWaiting() const { return m_runner->StepWaiting(); }
    bool Loading() const { return m_runner->Loading(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<platform::QtTextRenderer> m_textRenderer;
    std::unique_ptr<SlideshowRunner> m_runner;
    QPointer<platform::ControlWidget> m_widget;
    QPointer<QWidget> m_owner;
};

}  // namespace shell
