#include "shell/run_vantuscreen.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "picture/picture_decoder.h"
#include "picture/qt/qt_picture_decoder.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/qt/control_widget.h"
#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_text_renderer.h"
#include "raster/random.h"
#include "settings/effect_list.h"
#include "settings/media_lists.h"
#include "settings/saver_code_page.h"
#include "settings/saver_setting.h"
#include "settings/shared_routines.h"
#include "shell/music_control.h"
#include "shell/show_rules.h"
#include "transition/picture_loading.h"

namespace shell {
namespace {

using settings::SaverSetting;

std::string complemented(std::string bytes) {
    for (char& c : bytes)
        c = char(~static_cast<unsigned char>(c));
    return bytes;
}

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

TRunVantuscreen::TRunVantuscreen(QWidget* Owner, bool PreviewMode, MusicControl* music)
    : m_previewMode(PreviewMode), m_music(music), m_owner(Owner) {
    platform::registerWindowsFonts();
    m_decoder = std::make_shared<picture::QtPictureDecoder>();
    m_textRenderer = std::make_unique<platform::QtTextRenderer>();
    // Captions are drawn in the screen's own pixels, as large as the desktop's scale makes text.
    if (Owner)
        m_textRenderer->setPixelScale(Owner->devicePixelRatioF());
    m_display = std::make_unique<transition::TVantuscreen>();
    transition::TVantuscreen& display = *m_display;
    display.setPictureDecoder(m_decoder.get());
    display.setTextRenderer(m_textRenderer.get());

    // The control fills its owner's client area and follows its size.
    m_widget = new platform::ControlWidget(Owner);
    m_widget->setControl(&display);  // attaches both ways
    if (Owner) {
        m_widget->setGeometry(Owner->rect());
        Owner->installEventFilter(this);
    }
    m_widget->show();

    try {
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
        // A constructor that fails half way still returns the runner as far as it got.
    }
    display.OnComplete = [this](transition::TCustomVantuscreen&) { TransitionComplete(); };

    m_currentFile.clear();
    m_currentIndex = -1;
    m_timer.setSingleShot(false);
    m_timer.setInterval(100);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { TimerTick(); });
    m_timer.start();
    m_firstShow = true;
}

TRunVantuscreen::~TRunVantuscreen() {
    m_prefetch.cancel();  // a load still running ends by itself and reports nothing
    m_timer.stop();
    if (m_owner)
        m_owner->removeEventFilter(this);
    m_display->OnComplete = nullptr;
    m_display->Stop();
    // The widget detaches itself from the control as it goes (unless its window took it
    // already), so no paint or wake-up reaches a freed object.
    delete m_widget.data();
    m_display.reset();
}

bool TRunVantuscreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_owner && event->type() == QEvent::Resize && m_widget) {
        m_widget->setGeometry(m_owner->rect());
        m_textRenderer->setPixelScale(m_owner->devicePixelRatioF());
        // The screen changed size: the picture on show fits the new one at once.
        m_display->Relayout();
    }
    return false;
}

void TRunVantuscreen::ApplySettings() {
    transition::TVantuscreen& display = *m_display;
    if (m_music)
        m_music->setMediaPlayerMp3(SaverSetting.MediaPlayerMp3);
    display.setFitMode(SaverSetting.ImageSize);
    display.setColor(raster::ColorRef(SaverSetting.BackgroundColor));
    if (const auto speed = SpeedForSetting(SaverSetting.EffectSpeed2)) {
        display.setStep(speed->step);
        display.setDelay(std::uint16_t(speed->delay));
    }
    display.setCaptionPosition(SaverSetting.Position);
    display.setCaptionX(SaverSetting.X);
    display.setCaptionY(SaverSetting.Y);
    display.setCaptionFont(captionFontFromSettings());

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

void TRunVantuscreen::enableTimer() {
    if (m_timer.interval() > 0)
        m_timer.start();
}

void TRunVantuscreen::TimerTick() {
    m_timer.stop();
    m_timer.setInterval(int(
        std::clamp<std::int64_t>(std::int64_t(SaverSetting.ImageInterval) * 1000, 0, INT32_MAX)));
    if (m_stepWaiting)
        return;
    if (!pickStillHolds())
        NextPicture();
    if (m_loadEnded) {
        finishStep();
    } else {
        m_stepWaiting = true;
    }
}

void TRunVantuscreen::TransitionComplete() {
    enableTimer();
    // The next picture loads during the interval.
    if (!m_pick && !m_loadEnded)
        NextPicture();
}

bool TRunVantuscreen::SplashPending() {
    return m_firstShow && SaverSetting.ShowSplash &&
           settings::ResolveMediaEntry(SaverSetting.SplashImage);
}

std::optional<TRunVantuscreen::Pick> TRunVantuscreen::pickNow() {
    const transition::TVantuscreen& display = *m_display;
    Pick pick;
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

bool TRunVantuscreen::pickStillHolds() const {
    if (!m_pick || !m_pick->stamp.exists)
        return false;
    const Pick& pick = *m_pick;
    const transition::TVantuscreen& display = *m_display;
    const settings::StringList& pictures = SaverSetting.Pictures;
    const bool splashNow = m_firstShow && SaverSetting.ShowSplash;
    if (pick.splash != splashNow)
        return false;
    if (!pick.splash && (std::size_t(pick.index) >= pictures.size() ||
                         pictures[std::size_t(pick.index)] != pick.file ||
                         pick.scrambled != SaverSetting.ImageEncrypt)) {
        return false;
    }
    return pick.color == display.Color() && pick.fitMode == display.FitMode() &&
           pick.control == raster::Size{display.Width(), display.Height()} &&
           platform::fileStamp(pick.file) == pick.stamp;
}

void TRunVantuscreen::NextPicture() {
    m_prefetch.cancel();
    m_pick.reset();
    m_loaded.reset();
    m_loadEnded = true;  // until a load is under way
    try {
        std::optional<Pick> pick = pickNow();
        if (!pick)
            return;
        pick->stamp = platform::fileStamp(pick->file);
        m_pick = *pick;
        if (!pick->stamp.exists)
            return;
        // A file that failed before is read again only once it has changed.
        if (const auto failed = m_failed.find(pick->file); failed != m_failed.end()) {
            if (failed->second == pick->stamp)
                return;
            m_failed.erase(failed);
        }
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

void TRunVantuscreen::loadEnded(std::optional<transition::LoadedPicture> loaded) {
    m_loaded = std::move(loaded);
    m_loadEnded = true;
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

void TRunVantuscreen::finishStep() {
    try {
        if (m_pick) {
            transition::TVantuscreen& display = *m_display;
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
    m_pick.reset();
    m_loaded.reset();
    m_loadEnded = false;
    StartTransition();
}

void TRunVantuscreen::UpdateCaption() {
    transition::TVantuscreen& display = *m_display;
    display.setCaptionText({});
    if (SaverSetting.ForceHide || SaverSetting.Position == 0 || m_previewMode)
        return;
    const std::string_view name = platform::fileNamePart(m_currentFile);
    std::optional<std::string> own;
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

void TRunVantuscreen::StartTransition() {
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
            const std::string key = settings::StripChars(platform::fileNamePart(m_currentFile), "[]");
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
    m_firstShow = false;
    // No transition started (no picture could be loaded yet, or the start failed): no
    // completion will come, so the timer goes on by itself and the next picture gets its turn.
    if (!display.Busy() && !m_timer.isActive())
        enableTimer();
}

}  // namespace shell
