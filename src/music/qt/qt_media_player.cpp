#include "music/qt/qt_media_player.h"

#include <QMetaObject>
#include <QUrl>

#include <stdexcept>

namespace music {

QtMediaPlayer::QtMediaPlayer()
    : m_output(std::make_unique<QAudioOutput>()), m_player(std::make_unique<QMediaPlayer>()) {
    m_player->setAudioOutput(m_output.get());
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this,
            &QtMediaPlayer::mediaStatusChanged);
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this, &QtMediaPlayer::errorOccurred);
}

QtMediaPlayer::~QtMediaPlayer() {
    ++m_generation;
    m_player->disconnect(this);
    m_player->stop();
}

void QtMediaPlayer::Close() {
    ++m_generation;
    m_player->stop();
    m_player->setSource(QUrl());
    m_loaded = false;
    m_failed = false;
}

void QtMediaPlayer::SetFileName(const std::string& path) { m_fileName = path; }

void QtMediaPlayer::Open() {
    ++m_generation;
    m_loaded = false;
    m_failed = false;
    if (m_fileName.empty()) throw std::runtime_error("no media file");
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
    m_player->stop();
}

bool QtMediaPlayer::Playing() const {
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

void QtMediaPlayer::mediaStatusChanged(QMediaPlayer::MediaStatus status) {
    switch (status) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::BufferedMedia:
            // Qt reports the media loaded even after a failed load: a failure sticks.
            if (!m_failed) m_loaded = true;
            break;
        case QMediaPlayer::EndOfMedia:
            postNotify();
            break;
        case QMediaPlayer::InvalidMedia: {
            const bool wasPlaying = m_loaded && !m_failed;
            m_failed = true;
            if (wasPlaying) postNotify();
            break;
        }
        default:
            break;
    }
}

void QtMediaPlayer::errorOccurred(QMediaPlayer::Error error) {
    if (error == QMediaPlayer::NoError) return;
    const bool wasPlaying = m_loaded && !m_failed;
    m_failed = true;
    m_player->stop();
    if (wasPlaying) postNotify();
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
