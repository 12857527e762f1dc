#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>

#include "platform/qt/control_widget.h"
#include "transition/vantuscreen.h"

class QWidget;

namespace picture {
class QtPictureDecoder;
}  // namespace picture
namespace platform {
class QtTextRenderer;
}  // namespace platform

namespace shell {

class MusicControl;

// The slideshow: one transition control over the whole client area of its owner window, fed
// from the loaded settings. A timer tick picks the next picture, sets its caption, loads it and
// starts a transition with a style drawn from the enabled set; the control's completion re-arms
// the timer for "ImageInterval" seconds. Everything runs on the user-interface thread.
class TRunVantuscreen : public QObject {
public:
    // Builds the control inside `Owner`, configures it and starts the show (first tick after
    // 100 ms). In preview mode there are no captions and no background picture, and pictures are
    // composed to the control's size. `music` receives the MP3 player choice (may be null).
    TRunVantuscreen(QWidget* Owner, bool PreviewMode, MusicControl* music = nullptr);
    // Stops a running transition and frees the control and its widget.
    ~TRunVantuscreen() override;

    transition::TVantuscreen& Display() { return *m_display; }
    QTimer& Timer() { return m_timer; }
    const std::string& CurrentFile() const { return m_currentFile; }
    int CurrentIndex() const { return m_currentIndex; }
    bool PreviewMode() const { return m_previewMode; }
    bool FirstShow() const { return m_firstShow; }
    // The widget that hosts the control.
    platform::ControlWidget* DisplayWidget() const { return m_widget; }

    void ApplySettings();
    void TimerTick();
    void NextPicture();
    void UpdateCaption();
    void StartTransition();
    void TransitionComplete();
    bool SplashPending();
    void LoadScrambledPicture(const std::string& Path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enables the timer unless its interval is 0 (a zero interval never fires).
    void enableTimer();
    // The picture list entry at `index`, or the next existing one in list order within one
    // round of the list; false when none exists.
    bool settleExistingEntry();

    bool m_previewMode;
    MusicControl* m_music;
    std::unique_ptr<picture::QtPictureDecoder> m_decoder;
    std::unique_ptr<platform::QtTextRenderer> m_textRenderer;
    std::unique_ptr<transition::TVantuscreen> m_display;
    QPointer<platform::ControlWidget> m_widget;
    QPointer<QWidget> m_owner;
    QTimer m_timer;
    std::string m_currentFile;
    int m_currentIndex = -1;
    bool m_firstShow = false;
};

// Writes the bitwise complement of every byte of Source to Destination: scrambles a plain
// picture and unscrambles a scrambled one. False when Source cannot be read or Destination not
// written.
bool UnscrambleFile(const std::string& Source, const std::string& Destination);

}  // namespace shell
