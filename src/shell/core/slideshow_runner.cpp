/*
 * Runs the slideshow on one transition control. The timer tick, the control's completion and the
 * prefetch's report move a picked picture through loading, captioning, composing and a transition.
 * They share m_pick (what the next step shows), m_loaded (its decoded picture), m_loadEnded (no
 * load outstanding) and m_stepWaiting (a tick waits for the load). finishStep clears the pick, so
 * the next completion picks and reads ahead again.
 */
#include "shell/core/slideshow_runner.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "picture/picture_decoder.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "raster/random.h"
#include "settings/effect_list.h"
#include "settings/media_lists.h"
#include "settings/saver_code_page.h"
#include "settings/saver_setting.h"
#include "settings/shared_routines.h"
#include "shell/core/music_control.h"
#include "shell/core/show_rules.h"
#include "transition/picture_loading.h"

namespace shell {
namespace {

using settings::SaverSetting;

// Complementing is its own inverse, so one routine both scrambles and unscrambles.
std::string complemented(std::string bytes) {
    for (char& c : bytes)
        c = char(~static_cast<unsigned char>(c));
    return bytes;
}

// The read is capped at kMaxPictureFileBytes, and any status other than a full read yields
// nothing.
std::optional<std::string> readPictureBytes(const std::string& path) {
    platform::FileContents contents = platform::readWholeFile(path, picture::kMaxPictureFileBytes);
    if (contents.status != platform::FileContents::Status::Read)
        return std::nullopt;
    return std::move(contents.bytes);
}

transition::TFont captionFontFromSettings() {
    transition::TFont font;
    font.name = settings::SaverTextToUtf8(SaverSetting.FontName);
    font.size = SaverSetting.FontSize;
    font.color = raster::ColorRef(SaverSetting.FontColor);
    font.bold = SaverSetting.FontBold;
    font.italic = SaverSetting.FontItalic;
    font.underline = SaverSetting.FontUnderline;
    font.strikeOut = SaverSetting.FontStrikeout;
    return font;
}

}  // namespace

bool UnscrambleFile(const std::string& Source, const std::string& Destination) {
    const std::optional<std::string> bytes = readPictureBytes(Source);
    if (!bytes)
        return false;
    return platform::replaceFile(Destination, complemented(*bytes));
}

// The runner's shared decoder goes into every PictureRequest, so a load that outlives the runner
// still holds it; the control gets only the raw pointer.
SlideshowRunner::SlideshowRunner(const TimerFactory& timers,
                                 std::shared_ptr<picture::PictureDecoder> decoder,
                                 platform::TextRenderer* textRenderer, bool PreviewMode,
                                 MusicControl* music)
    : m_previewMode(PreviewMode),
      m_music(music),
      m_decoder(std::move(decoder)),
      m_display(std::make_unique<transition::TVantuscreen>()),
      m_timer(timers([this] { TimerTick(); })),
      m_prefetch(timers) {
    m_display->setPictureDecoder(m_decoder.get());
    m_display->setTextRenderer(textRenderer);
}

SlideshowRunner::~SlideshowRunner() {
    Shutdown();
}

void SlideshowRunner::Start() {
    transition::TVantuscreen& display = *m_display;
    try {
        // These fixed settings come first, so the color that ApplySettings sets replaces this
        // black.
        display.setColor(0x000000);
        display.setAlignClient(true);
        display.setAutoSize(false);
        display.setBgMode(transition::bmNone);
        display.setCenter(true);
        display.setStretch(false);
        display.setStretchFine(false);
        ApplySettings();
        if (m_previewMode)
            display.setFitToClient(true);
    } catch (...) {
        // A start that fails half way still runs the show as far as it got.
    }
    display.OnComplete = [this](transition::TCustomVantuscreen&) { TransitionComplete(); };

    // Index -1 makes the first pick in order index 0, and m_firstShow lets the splash take the
    // first step.
    m_currentFile.clear();
    m_currentIndex = -1;
    m_timer->setInterval(100);
    m_timer->start();
    m_firstShow = true;
}

void SlideshowRunner::Shutdown() {
    m_prefetch.cancel();  // a load still running ends by itself and reports nothing
    m_timer->stop();
    // OnComplete is cleared before Stop, so no completion reaches TransitionComplete and re-arms
    // the timer.
    m_display->OnComplete = nullptr;
    m_display->Stop();
}

void SlideshowRunner::ApplySettings() {
    transition::TVantuscreen& display = *m_display;
    if (m_music)
        m_music->setMediaPlayerMp3(SaverSetting.MediaPlayerMp3);
    display.setFitMode(SaverSetting.ImageSize);
    display.setColor(raster::ColorRef(SaverSetting.BackgroundColor));
    // Values outside 1..5 leave the control's step and delay as they were.
    if (const auto speed = SpeedForSetting(SaverSetting.EffectSpeed2)) {
        display.setStep(speed->step);
        display.setDelay(std::uint16_t(speed->delay));
    }
    display.setCaptionPosition(SaverSetting.Position);
    display.setCaptionX(SaverSetting.X);
    display.setCaptionY(SaverSetting.Y);
    display.setCaptionFont(captionFontFromSettings());

    // The kind is reset first, so preview, color mode, a missing file or a failed load all leave
    // no backdrop; tiled gives kind 1, and otherwise kind 2.
    display.setBackdropKind(0);
    const std::string backdropFile = settings::NativeFileName(SaverSetting.Back_Image_Filename);
    if (!m_previewMode && !SaverSetting.Back_Mode_UseColor && platform::fileExists(backdropFile)) {
        try {
            auto backdrop = std::make_unique<transition::TPicture>();
            transition::LoadPictureFile(display, *backdrop, backdropFile);
            display.setBackdropPicture(std::move(backdrop));
            display.setBackdropKind(SaverSetting.Back_Image_UseTiled ? 1 : 2);
        } catch (...) {
            display.setBackdropKind(0);
        }
    }
    display.setTransparentPaint(SaverSetting.TransparentMode);
    display.setTransparentColor(raster::ColorRef(SaverSetting.TransparentModeColor));
}

void SlideshowRunner::enableTimer() {
    if (m_timer->interval() > 0)
        m_timer->start();
}

void SlideshowRunner::TimerTick() {
    // The timer stays stopped for the whole step and is restarted only by enableTimer, from a
    // completion or when no transition starts.
    m_timer->stop();
    // Seconds become milliseconds in 64 bits and are clamped: 5 gives 5000, a negative value gives
    // 0 (never started), and 3,000,000 gives INT32_MAX instead of overflowing.
    m_timer->setInterval(int(
        std::clamp<std::int64_t>(std::int64_t(SaverSetting.ImageInterval) * 1000, 0, INT32_MAX)));
    // A step that already waits for its load is finished by loadEnded, not by another tick.
    if (m_stepWaiting)
        return;
    if (!pickStillHolds())
        NextPicture();
    // m_loadEnded is also true when nothing is loading (no pick, or a missing or failed file), so
    // the step proceeds at once and keeps the previous picture.
    if (m_loadEnded) {
        finishStep();
    } else {
        m_stepWaiting = true;
    }
}

void SlideshowRunner::TransitionComplete() {
    enableTimer();
    // The next picture loads during the interval.
    if (!m_pick && !m_loadEnded)
        NextPicture();
}

bool SlideshowRunner::SplashPending() {
    return m_firstShow && SaverSetting.ShowSplash &&
           settings::ResolveMediaEntry(SaverSetting.SplashImage);
}

std::optional<SlideshowRunner::Pick> SlideshowRunner::pickNow() {
    const transition::TVantuscreen& display = *m_display;
    Pick pick;
    // The control's color, size and fit mode are recorded so that pickStillHolds can tell when the
    // decode's inputs have changed.
    pick.color = display.Color();
    pick.control = {display.Width(), display.Height()};
    pick.fitMode = display.FitMode();
    if (SplashPending()) {
        pick.splash = true;
        pick.file = SaverSetting.SplashImage;
        return pick;
    }
    const settings::StringList& pictures = SaverSetting.Pictures;
    if (pictures.empty())
        return std::nullopt;
    // An entry that is no file (a web address, a picture deleted since the start) is passed
    // over, so the show never waits on it.
    if (SaverSetting.RandomImage)
        raster::RandomizeFromClock();
    // Shuffled draws reseed from the clock first; -1 means no entry exists, and then there is no
    // pick.
    const int index = NextExistingPicture(
        m_currentIndex, int(pictures.size()), SaverSetting.RandomImage,
        [&pictures](int i) { return platform::fileExists(pictures[std::size_t(i)]); });
    if (index < 0)
        return std::nullopt;
    pick.index = index;
    pick.file = pictures[std::size_t(index)];
    pick.scrambled = SaverSetting.ImageEncrypt;
    return pick;
}

bool SlideshowRunner::pickStillHolds() const {
    if (!m_pick || !m_pick->stamp.exists)
        return false;
    const Pick& pick = *m_pick;
    const transition::TVantuscreen& display = *m_display;
    const settings::StringList& pictures = SaverSetting.Pictures;
    const bool splashNow = m_firstShow && SaverSetting.ShowSplash;
    if (pick.splash != splashNow)
        return false;
    // The index is checked against the list first, since the list may have shrunk; a moved entry
    // or a changed scramble flag also voids the pick.
    if (!pick.splash && (std::size_t(pick.index) >= pictures.size() ||
                         pictures[std::size_t(pick.index)] != pick.file ||
                         pick.scrambled != SaverSetting.ImageEncrypt)) {
        return false;
    }
    // Any change of color, fit mode, control size or the file's stamp makes the decode stale: a
    // control resized from 800 by 600 to 1024 by 768 picks again.
    return pick.color == display.Color() && pick.fitMode == display.FitMode() &&
           pick.control == raster::Size{display.Width(), display.Height()} &&
           platform::fileStamp(pick.file) == pick.stamp;
}

void SlideshowRunner::NextPicture() {
    // Cancelling first means the old load never reports into the new pick.
    m_prefetch.cancel();
    m_pick.reset();
    m_loaded.reset();
    m_loadEnded = true;  // until a load is under way
    try {
        std::optional<Pick> pick = pickNow();
        if (!pick)
            return;
        pick->stamp = platform::fileStamp(pick->file);
        // The pick is kept even when its file is gone, so its step still moves the index and
        // caption forward while the previous picture stays.
        m_pick = *pick;
        if (!pick->stamp.exists)
            return;
        // A file that failed before is read again only once it has changed.
        if (const auto failed = m_failed.find(pick->file); failed != m_failed.end()) {
            // An unchanged stamp means the same file that failed, so the load is skipped and
            // m_loadEnded stays true.
            if (failed->second == pick->stamp)
                return;
            m_failed.erase(failed);
        }
        // JpegGoalNow is taken here, on the user-interface thread, because the request carries
        // only plain values.
        PictureRequest request{pick->file, pick->scrambled, m_decoder, pick->color,
                               m_display->JpegGoalNow()};
        m_loadEnded = false;
        m_prefetch.start(std::move(request),
                         [this](std::optional<transition::LoadedPicture> loaded) {
                             loadEnded(std::move(loaded));
                         });
    } catch (...) {
        // Nothing loads; the step keeps the previous picture.
        m_loadEnded = true;
    }
}

void SlideshowRunner::loadEnded(std::optional<transition::LoadedPicture> loaded) {
    m_loaded = std::move(loaded);
    m_loadEnded = true;
    // A failed load records the stamp taken at pick time, so NextPicture skips the file until it
    // changes; a failure to record it is ignored.
    if (!m_loaded && m_pick) {
        try {
            m_failed[m_pick->file] = m_pick->stamp;
        } catch (...) {
        }
    }
    if (m_stepWaiting) {
        m_stepWaiting = false;
        finishStep();
    }
}

void SlideshowRunner::finishStep() {
    try {
        if (m_pick) {
            transition::TVantuscreen& display = *m_display;
            // The splash leaves the index alone, so the list still starts after -1 once the splash
            // has been shown.
            if (m_pick->splash) {
                display.setCaptionText({});
            } else {
                m_currentIndex = m_pick->index;
                m_currentFile = m_pick->file;
                // The caption is settled first: composing draws it into the picture.
                UpdateCaption();
            }
            if (m_loaded)
                display.ShowLoaded(std::move(*m_loaded));
        }
    } catch (...) {
        // The control keeps what it had.
    }
    // Clearing the pick and setting m_loadEnded to false lets TransitionComplete start the next
    // read-ahead.
    m_pick.reset();
    m_loaded.reset();
    m_loadEnded = false;
    StartTransition();
}

void SlideshowRunner::UpdateCaption() {
    transition::TVantuscreen& display = *m_display;
    // Cleared first, so the hidden cases (ForceHide, position 0, preview) leave no old caption.
    display.setCaptionText({});
    if (SaverSetting.ForceHide || SaverSetting.Position == 0 || m_previewMode)
        return;
    const std::string_view name = platform::fileNamePart(m_currentFile);
    std::optional<std::string> own;
    // A caption of the picture's own comes from the "captions" section, keyed by file name;
    // without one, the name less its extension is used.
    if (settings::SettingsFile)
        own = settings::ReadPictureValue(*settings::SettingsFile, "captions", name);
    const std::string caption = own ? settings::SaverTextToUtf8(*own)
                                    : settings::FileNameText(settings::NameWithoutExt(name));
    display.setCaptionText(caption);
    if (!caption.empty() && display.surface()) {
        display.surface()->invalidateAll();
        display.surface()->repaintNow();
    }
}

void SlideshowRunner::StartTransition() {
    transition::TVantuscreen& display = *m_display;
    if (SaverSetting.Pictures.empty())
        return;
    try {
        if (display.Busy())
            display.Stop();
        if (SplashPending()) {
            display.Clear();
            if (display.surface())
                display.surface()->repaintNow();
            display.setStyle(0);
            display.setReverse(false);
        } else {
            // Per-picture effects are looked up by file name with square brackets stripped, and a
            // listed set replaces UseEffects as a whole.
            const std::string key =
                settings::StripChars(platform::fileNamePart(m_currentFile), "[]");
            settings::TEffectSet enabled = SaverSetting.UseEffects;
            if (settings::SettingsFile) {
                if (const std::optional<std::string> own =
                        settings::ReadPictureValue(*settings::SettingsFile, "effects", key)) {
                    enabled = settings::ParseEffectList(*own);
                }
            }
            const effects::TShowStyle style = ChooseStyle(enabled);
            display.setRandomPlacement(SaverSetting.RandomPosition);
            display.setStyle(style);
            if (SaverSetting.ClearOldImage) {
                display.Clear();
                if (display.surface())
                    display.surface()->repaintNow();
            }
        }
        display.Execute();
    } catch (...) {
    }
    // Cleared after the first attempt, whether or not it succeeded, so the splash is tried only
    // once.
    m_firstShow = false;
    // No transition started (no picture could be loaded yet, or the start failed): no
    // completion will come, so the timer goes on by itself and the next picture gets its turn.
    if (!display.Busy() && !m_timer->isActive())
        enableTimer();
}

}  // namespace shell
