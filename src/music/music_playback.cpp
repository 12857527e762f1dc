/*
 * Keeps a playlist and plays it one track at a time: StartMusic copies the settings into the
 * playlist, PlayNextTrack asks ChooseNextTrack for the next path and sends it to the MPEG player
 * or the media player by its extension, and the end callback each player gets calls PlayNextTrack
 * again. Both players are made on first need and kept for later tracks. Player calls run inside
 * swallow, so an exception ends only the step it came from.
 */
#include "music/music_playback.h"

#include <algorithm>
#include <exception>

#include "platform/file_system.h"
#include "raster/random.h"

namespace music {
namespace {

// Returns the extension from the last dot, upper-cased in ASCII, or empty when that dot lies in a
// folder name: "a/song.mp3" gives ".MP3", "a.b/song" gives an empty string.
std::string upperExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : char(c); });
    return ext;
}

// Runs a player operation; failures end it there and are not reported.
template <typename F>
void swallow(F&& operation) {
    try {
        operation();
    } catch (const std::exception&) {
    }
}

}  // namespace

MusicPlayback::MusicPlayback(MusicEnvironment environment) : m_env(std::move(environment)) {
    // Without a reseed hook, the generator is seeded from the clock on each SetPlaylist.
    if (!m_env.reseed) m_env.reseed = [] { raster::RandomizeFromClock(); };
}

// The players go first, so that no end notification reaches a half-destroyed playlist.
MusicPlayback::~MusicPlayback() {
    m_mediaPlayer.reset();
    m_mpegPlayer.reset();
}

void MusicPlayback::StartMusic(const MusicSettings& settings) {
    if (!settings.PlayMusic || settings.Music.empty()) return;
    StopMusic();
    SetPlaylist(settings.Music, settings.RandomMusic, settings.LoopMusic);
    // Making the media player loads its whole framework, which takes a good second: done now,
    // its first track follows the one before at once.
    const bool mediaPlayerNeeded =
        std::any_of(settings.Music.begin(), settings.Music.end(),
                    [&](const std::string& track) { return !goesToMpegPlayer(track); });
    if (mediaPlayerNeeded) swallow([&] { makeMediaPlayer(); });
    PlayNextTrack();
}

bool MusicPlayback::goesToMpegPlayer(const std::string& track) const {
    return upperExtension(track) == ".MP3" && !UseMediaPlayerForMp3;
}

void MusicPlayback::makeMediaPlayer() {
    if (m_mediaPlayer || !m_env.makeMediaPlayer) return;
    m_mediaPlayer = m_env.makeMediaPlayer();
    // The media player's end notification chains to the next track, as OnPlayEnd does on the MPEG
    // player.
    m_mediaPlayer->OnNotify = [this] { PlayNextTrack(); };
}

void MusicPlayback::SetPlaylist(const StringList& Source, bool Shuffle, bool Loop) {
    if (!m_set.Tracks) m_set.Tracks = std::make_unique<StringList>();
    *m_set.Tracks = Source;
    m_set.Shuffle = Shuffle;
    m_set.Loop = Loop;
    m_env.reseed();
    m_set.CurrentTrack.clear();
    // Both counters go back to -1, so the next ChooseNextTrack starts from the first track or from
    // a fresh shuffle count.
    m_set.TrackIndex = -1;
    m_set.PlayedCount = -1;
}

void MusicPlayback::ClearPlaylist() {
    if (m_set.Tracks) m_set.Tracks->clear();
    m_set.CurrentTrack.clear();
    m_set.TrackIndex = -1;
    m_set.PlayedCount = -1;
}

void MusicPlayback::ChooseNextTrack() {
    m_set.CurrentTrack.clear();
    if (!m_set.Tracks || m_set.Tracks->empty()) return;
    const auto count = std::int32_t(m_set.Tracks->size());
    if (m_set.Shuffle) {
        // Shuffle draws with repeats, and without Loop it stops after as many draws as there are
        // tracks: with 3 tracks, PlayedCount runs 0, 1, 2 for three picks, and the fourth call
        // reaches 3, sets TrackIndex to -1 and resets the count.
        ++m_set.PlayedCount;
        if (m_set.Loop || count > m_set.PlayedCount) {
            m_set.TrackIndex = raster::Random(count);
        } else {
            m_set.TrackIndex = -1;
        }
    } else if (m_set.TrackIndex == -1) {
        m_set.TrackIndex = 0;
    } else if (++m_set.TrackIndex >= count) {
        m_set.TrackIndex = m_set.Loop ? 0 : -1;
    }
    if (m_set.TrackIndex == -1) {
        m_set.CurrentTrack.clear();
        m_set.PlayedCount = -1;
    } else {
        m_set.CurrentTrack = (*m_set.Tracks)[std::size_t(m_set.TrackIndex)];
    }
}

void MusicPlayback::PlayNextTrack() {
    ChooseNextTrack();
    const std::string track = m_set.CurrentTrack;
    if (!platform::fileExists(track)) return;  // the music ends here
    swallow([&] {
        if (goesToMpegPlayer(track)) {
            PlayWithMpegPlayer(track);
        } else {
            PlayWithMediaPlayer(track);
        }
    });
}

void MusicPlayback::PlayWithMpegPlayer(const std::string& Path) {
    swallow([&] {
        if (!m_mpegPlayer) {
            // The MPEG player is made once, on its first track, and kept for the rest; only the
            // stream name changes per track.
            auto player = std::make_unique<TMPEGPlayer>(m_env.timers);
            player->setSeekable(false);
            player->setFromStream(false);
            player->setPlayerPriority(TPlayPriority::Normal);
            player->setUseTimer(true);
            player->setTimerFreq(1000);
            player->setAutoPlay(false);
            player->setOutputDevice(TOutputDevice::wavemapper);
            player->setStartPos(0);
            player->setEndPos(0);
            player->setPathToDLL(m_env.decoderFolder);
            player->OnPlayEnd = [this](TMPEGPlayer&) { PlayNextTrack(); };
            m_mpegPlayer = std::move(player);
            m_mpegPlayer->LoadDecoder();
        }
        m_mpegPlayer->setStreamName(Path);
        m_mpegPlayer->Open();
        m_mpegPlayer->Play();
    });
}

void MusicPlayback::StopMpegPlayer() {
    swallow([&] {
        // Stops and closes only while the library reports its playing mode; in any other mode the
        // player is left as it is.
        if (m_mpegPlayer && m_mpegPlayer->GetPlayerMode() == mpegdll::kModePlaying) {
            m_mpegPlayer->Stop();
            m_mpegPlayer->Close();
        }
    });
}

void MusicPlayback::PlayWithMediaPlayer(const std::string& Path) {
    swallow([&] {
        makeMediaPlayer();
        if (!m_mediaPlayer) return;
        // Closes the previous track before naming the new file, because Open uses the name set
        // beforehand.
        m_mediaPlayer->Close();
        m_mediaPlayer->SetFileName(Path);
        m_mediaPlayer->Open();
        m_mediaPlayer->Play();
    });
}

void MusicPlayback::StopMediaPlayer() {
    swallow([&] {
        if (m_mediaPlayer && m_mediaPlayer->Playing()) {
            m_mediaPlayer->Stop();
            m_mediaPlayer->Close();
        }
    });
}

void MusicPlayback::StopMusic() {
    StopMpegPlayer();
    StopMediaPlayer();
    m_set.CurrentTrack.clear();
}

}  // namespace music
