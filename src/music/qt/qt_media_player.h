#pragma once

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QObject>
#include <QTimer>

#include <memory>

#include "music/media_player.h"

namespace music {

// The media player on Qt Multimedia (gstreamer back end; QT_MEDIA_BACKEND is set before the
// application object exists). Qt opens media in the background, so a file it cannot read shows
// up after Play: an error before the media was loaded counts as a failed open and ends the music
// (no notification); the end of media, or an error once it played, is the end notification.
// Notifications are posted to the event loop and dropped if the player has moved on since.
// The sound server going away while a track plays is no end of the track: the player waits for
// a server to answer again and goes on from where the track was (it counts as playing then).
// Where no server answered at the track's start, a failure ends the track as before.
class QtMediaPlayer final : public QObject, public MediaPlayer {
    Q_OBJECT
public:
    QtMediaPlayer();
    ~QtMediaPlayer() override;

    void Close() override;
    void SetFileName(const std::string& path) override;
    void Open() override;
    void Play() override;
    void Stop() override;
    bool Playing() const override;

    // True once the current track's media was loaded (false for one Qt could not read).
    bool Loaded() const { return m_loaded; }

private:
    void mediaStatusChanged(QMediaPlayer::MediaStatus status);
    void errorOccurred(QMediaPlayer::Error error);
    void postNotify();
    // A failure of a loaded track: the end of it, or the loss of the sound server.
    void trackFailed();
    void retryOutput();
    void resetWait();

    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    std::string m_fileName;
    bool m_loaded = false;
    bool m_failed = false;
    unsigned m_generation = 0;  // advanced whenever the track changes or stops
    QTimer m_retry;             // while waiting for the sound server
    bool m_onServer = false;    // a sound server answered when the track was opened
    bool m_waiting = false;
    qint64 m_resumeAt = -1;     // where the track goes on once loaded again; -1: from its start
    // The track is going on after the server came back, from m_resumedFrom, and has not yet
    // played on for long: the output, new on a server just up, may still fail.
    bool m_resuming = false;
    qint64 m_resumedFrom = 0;
    int m_resumeTries = 0;
};

}  // namespace music
