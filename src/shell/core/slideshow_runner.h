#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "shell/core/picture_prefetch.h"
#include "shell/core/shell_host.h"
#include "transition/vantuscreen.h"

namespace platform {
class TextRenderer;
}  // namespace platform

namespace shell {

class MusicControl;

// The slideshow: one transition control, fed from the loaded settings. A timer tick takes the
// next picture, sets its caption, composes it and starts a transition with a style drawn from
// the enabled set; the control's completion re-arms the timer for "ImageInterval" seconds.
//
// The next picture is picked and read ahead of its turn, as soon as the previous transition
// completes (or at the tick when nothing was picked yet): the file is read and decoded on a
// thread of PicturePrefetch, so the user-interface thread never waits on a file. A tick whose
// picture is still loading waits for it; one whose pick no longer holds (the file changed or
// went, the settings changed) picks again. A picture that failed to load is not read again
// until its file changes. Everything else, the control and its bitmaps included, stays on the
// user-interface thread.
//
// The window that hosts the control attaches its surface between construction and Start().
class SlideshowRunner {
public:
    // In preview mode there are no captions and no background picture, and pictures are
    // composed to the control's size. `music` receives the MP3 player choice (may be null).
    SlideshowRunner(const TimerFactory& timers, std::shared_ptr<picture::PictureDecoder> decoder,
                    platform::TextRenderer* textRenderer, bool PreviewMode,
                    MusicControl* music = nullptr);
    // Stops a running transition; the control goes last.
    ~SlideshowRunner();
    SlideshowRunner(const SlideshowRunner&) = delete;
    SlideshowRunner& operator=(const SlideshowRunner&) = delete;

    // Configures the control and starts the show (first tick after 100 ms).
    void Start();
    // Stops loading, the timer and a running transition; nothing of the show runs afterwards.
    void Shutdown();

    transition::TVantuscreen& Display() { return *m_display; }
    ShellTimer& Timer() { return *m_timer; }
    const std::string& CurrentFile() const { return m_currentFile; }
    int CurrentIndex() const { return m_currentIndex; }
    bool PreviewMode() const { return m_previewMode; }
    bool FirstShow() const { return m_firstShow; }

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
    std::shared_ptr<picture::PictureDecoder> m_decoder;
    std::unique_ptr<transition::TVantuscreen> m_display;
    std::unique_ptr<ShellTimer> m_timer;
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
