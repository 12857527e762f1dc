#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/qt/control_widget.h"
#include "shell/picture_prefetch.h"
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
// from the loaded settings. A timer tick takes the next picture, sets its caption, composes it
// and starts a transition with a style drawn from the enabled set; the control's completion
// re-arms the timer for "ImageInterval" seconds.
//
// The next picture is picked and read ahead of its turn, as soon as the previous transition
// completes (or at the tick when nothing was picked yet): the file is read and decoded on a
// thread of PicturePrefetch, so the user-interface thread never waits on a file. A tick whose
// picture is still loading waits for it; one whose pick no longer holds (the file changed or
// went, the settings changed) picks again. A picture that failed to load is not read again
// until its file changes. Everything else, the control and its bitmaps included, stays on the
// user-interface thread.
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
    // Picks the next picture (the splash, or an existing list entry) and starts loading it;
    // the pick becomes CurrentFile when its step comes.
    void NextPicture();
    void UpdateCaption();
    void StartTransition();
    void TransitionComplete();
    bool SplashPending();
    // A tick is waiting for its picture to load.
    bool StepWaiting() const { return m_stepWaiting; }
    // A picture is being read or decoded (for a waiting tick, or ahead of its turn).
    bool Loading() const { return m_prefetch.running(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enables the timer unless its interval is 0 (a zero interval never fires).
    void enableTimer();
    // The picture picked for the next step and what it was loaded with.
    struct Pick {
        bool splash = false;
        int index = -1;
        std::string file;
        platform::FileStamp stamp;
        bool scrambled = false;
        raster::ColorRef color = 0;
        raster::Size control;
        int fitMode = 0;
    };
    // The pick as the settings and the file stand now (its stamp not yet taken).
    std::optional<Pick> pickNow();
    bool pickStillHolds() const;
    void loadEnded(std::optional<transition::LoadedPicture> loaded);
    // Shows the loaded pick (or keeps the previous picture) and starts the transition.
    void finishStep();

    bool m_previewMode;
    MusicControl* m_music;
    std::shared_ptr<picture::QtPictureDecoder> m_decoder;
    std::unique_ptr<platform::QtTextRenderer> m_textRenderer;
    std::unique_ptr<transition::TVantuscreen> m_display;
    QPointer<platform::ControlWidget> m_widget;
    QPointer<QWidget> m_owner;
    QTimer m_timer;
    std::string m_currentFile;
    int m_currentIndex = -1;
    bool m_firstShow = false;

    PicturePrefetch m_prefetch;
    std::optional<Pick> m_pick;
    std::optional<transition::LoadedPicture> m_loaded;
    bool m_loadEnded = false;
    bool m_stepWaiting = false;
    // Files that could not be loaded, as they were then.
    std::map<std::string, platform::FileStamp> m_failed;
};

// Writes the bitwise complement of every byte of Source to Destination: scrambles a plain
// picture and unscrambles a scrambled one. False when Source cannot be read or Destination not
// written.
bool UnscrambleFile(const std::string& Source, const std::string& Destination);

}  // namespace shell
