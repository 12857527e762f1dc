#include "music/qt/qt_media_player.h"

#include <QMetaObject>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

#include "music/qt/stream_title.h"
#include "music/sound_identity.h"
#include "platform/sound_output.h"

namespace music {
namespace {

// How often a lost sound server is asked for, and how long one answer may take.
constexpr int kRetryMs = 500;
// How long a resumed track must play on before a failure is its own again, and how many times
// an output that fails at once on a server just back is tried.
constexpr qint64 kResumedMs = 1000;
constexpr int kMostResumeTries = 10;
constexpr int kAnswerMs = 300;

}  // namespace

QtMediaPlayer::QtMediaPlayer()
    : m_output(std::make_unique<QAudioOutput>()), m_player(std::make_unique<QMediaPlayer>()) {
    m_player->setAudioOutput(m_output.get());
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this,
            &QtMediaPlayer::mediaStatusChanged);
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this, &QtMediaPlayer::errorOccurred);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &QtMediaPlayer::retryOutput);
    connect(m_player.get(), &QMediaPlayer::positionChanged, this, [this](qint64 position) {
        if (m_resuming && position > m_resumedFrom + kResumedMs) {
            m_resuming = false;
            m_resumeTries = 0;
        }
    });
}

QtMediaPlayer::~QtMediaPlayer() {
    ++m_generation;
    m_player->disconnect(this);
    m_player->stop();
}

void QtMediaPlayer::resetWait() {
    m_retry.stop();
    m_waiting = false;
    m_resumeAt = -1;
    m_resuming = false;
    m_resumeTries = 0;
}

void QtMediaPlayer::Close() {
    ++m_generation;
    resetWait();
    m_player->stop();
    m_player->setSource(QUrl());
    m_loaded = false;
    m_failed = false;
}

void QtMediaPlayer::SetFileName(const std::string& path) { m_fileName = path; }

void QtMediaPlayer::Open() {
    ++m_generation;
    resetWait();
    m_loaded = false;
    m_failed = false;
    if (m_fileName.empty()) throw std::runtime_error("no media file");
    SetMediaStreamTitle(TrackTitle(m_fileName));
    m_onServer = platform::SoundServerReachable(kAnswerMs);
    m_player->setSource(QUrl::fromLocalFile(QString::fromStdString(m_fileName)));
    if (m_failed || m_player->mediaStatus() == QMediaPlayer::InvalidMedia) {
        throw std::runtime_error("cannot open " + m_fileName);
    }
}

void QtMediaPlayer::Play() {
    if (m_failed) throw std::runtime_error("cannot play " + m_fileName);
    m_player->play();
}

void QtMediaPlayer::Stop() {
    ++m_generation;
    resetWait();
    m_player->stop();
}

bool QtMediaPlayer::Playing() const {
    return m_waiting || m_player->playbackState() == QMediaPlayer::PlayingState;
}

void QtMediaPlayer::mediaStatusChanged(QMediaPlayer::MediaStatus status) {
    switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
            // Qt reports the media loaded even after a failed load: a failure sticks.
            if (!m_failed) m_loaded = true;
            if (m_loaded && m_resumeAt >= 0) {
                m_player->setPosition(m_resumeAt);
                m_resumeAt = -1;
            }
            break;
        case QMediaPlayer::EndOfMedia:
            postNotify();
            break;
        case QMediaPlayer::InvalidMedia:
            trackFailed();
            break;
        default:
            break;
    }
}

void QtMediaPlayer::errorOccurred(QMediaPlayer::Error error) {
    if (error == QMediaPlayer::NoError) return;
    trackFailed();
}

void QtMediaPlayer::trackFailed() {
    if (m_waiting) return;
    // A track going on after the server came back counts as playing even before it has loaded
    // again: a failure then must not leave it neither playing nor ended.
    const bool resuming = m_resuming;
    const bool wasPlaying = (m_loaded && !m_failed) || resuming;
    const qint64 position = resuming ? m_resumedFrom : m_player->position();
    const int tries = m_resumeTries;
    m_failed = true;
    m_player->stop();
    if (!wasPlaying) return;
    // Without a server (ALSA, or no device at all) a failure is the track's, and so is one while
    // the server answers, unless the track is just going on on a server back a moment ago,
    // whose output may not be ready yet (a few more tries).
    const bool outputLost = m_onServer && (!platform::SoundServerReachable(kAnswerMs) ||
                                           (resuming && tries < kMostResumeTries));
    if (!outputLost) {
        resetWait();
        postNotify();
        return;
    }
    // The output went away, not the track: wait for the server and go on from here.
    ++m_generation;
    m_waiting = true;
    m_resumeAt = position;
    m_resumeTries = tries;
    m_retry.start();
}

void QtMediaPlayer::retryOutput() {
    if (!m_waiting || !platform::SoundServerReachable(kAnswerMs)) return;
    const qint64 resumeAt = m_resumeAt;
    const int tries = m_resumeTries;
    resetWait();
    m_loaded = false;
    m_failed = false;
    m_resuming = true;
    m_resumedFrom = std::max<qint64>(resumeAt, 0);
    m_resumeTries = tries + 1;
    // A new pipeline state: the sink connects to the server afresh.
    m_player->setSource(QUrl());
    m_player->setSource(QUrl::fromLocalFile(QString::fromStdString(m_fileName)));
    m_resumeAt = resumeAt;
    m_player->play();
}

void QtMediaPlayer::postNotify() {
    const unsigned generation = ++m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == m_generation && OnNotify) OnNotify();
        },
        Qt::QueuedConnection);
}

}  // namespace music
