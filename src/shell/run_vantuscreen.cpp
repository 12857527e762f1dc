#include "shell/run_vantuscreen.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QDir>
#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cstdint>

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
#include "settings/saver_setting.h"
#include "settings/shared_routines.h"
#include "shell/music_control.h"
#include "shell/show_rules.h"
#include "transition/picture_loading.h"

namespace shell {
namespace {

using settings::SaverSetting;

// The extension of a path's file name with its dot, as it is written; empty without one.
std::string dottedExtension(const std::string& path) {
    const std::string_view name = platform::fileNamePart(path);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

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

bool writeAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= std::size_t(n);
    }
    return true;
}

transition::TFont captionFontFromSettings() {
    transition::TFont font;
    font.name = SaverSetting.FontName;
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
    m_decoder = std::make_unique<picture::QtPictureDecoder>();
    m_textRenderer = std::make_unique<platform::QtTextRenderer>();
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
    if (!m_previewMode && !SaverSetting.Back_Mode_UseColor &&
        platform::fileExists(SaverSetting.Back_Image_Filename)) {
        try {
            auto backdrop = std::make_unique<transition::TPicture>();
            transition::LoadPictureFile(display, *backdrop, SaverSetting.Back_Image_Filename);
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
    NextPicture();
    StartTransition();
}

void TRunVantuscreen::TransitionComplete() {
    enableTimer();
}

bool TRunVantuscreen::SplashPending() {
    return m_firstShow && SaverSetting.ShowSplash &&
           settings::ResolveMediaEntry(SaverSetting.SplashImage);
}

bool TRunVantuscreen::settleExistingEntry() {
    const settings::StringList& pictures = SaverSetting.Pictures;
    const int count = int(pictures.size());
    for (int tried = 0; tried < count; ++tried) {
        const int index = (m_currentIndex + tried) % count;
        if (platform::fileExists(pictures[std::size_t(index)])) {
            m_currentIndex = index;
            m_currentFile = pictures[std::size_t(index)];
            return true;
        }
    }
    return false;
}

void TRunVantuscreen::NextPicture() {
    try {
        transition::TVantuscreen& display = *m_display;
        if (SplashPending()) {
            display.setCaptionText({});
            display.LoadFromFile(SaverSetting.SplashImage);
            return;
        }
        const settings::StringList& pictures = SaverSetting.Pictures;
        if (pictures.empty())
            return;
        if (SaverSetting.RandomImage)
            raster::RandomizeFromClock();
        m_currentIndex =
            NextPictureIndex(m_currentIndex, int(pictures.size()), SaverSetting.RandomImage);
        m_currentFile = pictures[std::size_t(m_currentIndex)];
        // An entry that is no file (a web address, a picture deleted since the start) is
        // passed over for the next one that exists, so the show never waits on it.
        if (!settleExistingEntry())
            return;
        UpdateCaption();
        if (SaverSetting.ImageEncrypt) {
            LoadScrambledPicture(m_currentFile);
        } else {
            display.LoadFromFile(m_currentFile);
        }
    } catch (...) {
        // The control keeps what it had.
    }
}

void TRunVantuscreen::UpdateCaption() {
    transition::TVantuscreen& display = *m_display;
    display.setCaptionText({});
    if (SaverSetting.ForceHide || SaverSetting.Position == 0 || m_previewMode)
        return;
    const std::string key(platform::fileNamePart(m_currentFile));
    std::string caption;
    if (settings::SettingsFile && settings::SettingsFile->valueExists("captions", key)) {
        caption = settings::SettingsFile->readString("captions", key, "");
    } else {
        caption = settings::NameWithoutExt(m_currentFile);
    }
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
            if (settings::SettingsFile && settings::SettingsFile->valueExists("effects", key)) {
                enabled = settings::ParseEffectList(
                    settings::SettingsFile->readString("effects", key, ""));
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

void TRunVantuscreen::LoadScrambledPicture(const std::string& Path) {
    const std::optional<std::string> bytes = readPictureBytes(Path);
    if (!bytes)
        return;
    // A private file of our own (created exclusively, mode 0600, unpredictable name): the plain
    // copy never goes through a name that someone else could have prepared.
    const std::string extension = dottedExtension(Path);
    std::string pattern = QDir::tempPath().toStdString() + "/imagesaver-XXXXXX" + extension;
    const int fd = ::mkstemps(pattern.data(), int(extension.size()));
    if (fd < 0)
        return;
    const bool written = writeAll(fd, complemented(*bytes));
    ::close(fd);
    if (written)
        m_display->LoadFromFile(pattern);
    ::unlink(pattern.c_str());
}

}  // namespace shell
