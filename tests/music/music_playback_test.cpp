// The playlist: its sequences with a seeded generator, the choice of player by file type, and
// how the music ends, with the fake decoder library and a fake media player.

#include <gtest/gtest.h>

#include "music/music_playback.h"
#include "music_support.h"
#include "raster/random.h"

namespace {

using music::MusicPlayback;
using music::MusicSettings;
using namespace music_test;

// The playback's reseed hook sets this same seed, so the test can draw the shuffled order itself
// in advance.
constexpr std::uint32_t kSeed = 20240611;

class MusicPlaybackTest : public testing::Test {
protected:
    FakeDecoder fake;
    ManualTimers timers;
    TempFolder temp;
    std::vector<std::string> started;  // every track a player started, in order
    // Points to the latest FakeMediaPlayer the playback made; the playback owns it, and it is null
    // until one is asked for.
    FakeMediaPlayer* media = nullptr;
    // Copied into each fake media player when it is made; a case changes it and then calls
    // makeMusic so that one path fails.
    std::function<bool(const std::string&)> mediaCanOpen = [](const std::string&) { return true; };
    std::string decoderFolder = fakeDecoderFolder();
    std::unique_ptr<MusicPlayback> music;

    void SetUp() override { makeMusic(); }
    // Builds a fresh MusicPlayback. Tests that change decoderFolder or mediaCanOpen call it again,
    // because both are copied only when the environment or a player is made.
    void makeMusic() {
        music::MusicEnvironment env;
        env.timers = timers.factory();
        env.decoderFolder = decoderFolder;
        env.reseed = [] { raster::RandSeed(kSeed); };
        env.makeMediaPlayer = [this] {
            auto player = std::make_unique<FakeMediaPlayer>();
            player->played = &started;
            player->canOpen = mediaCanOpen;
            media = player.get();
            return player;
        };
        music = std::make_unique<MusicPlayback>(std::move(env));
    }
    std::string track(const std::string& name) {
        const std::string path = temp.file(name);
        // A small file on disk; the deletion case depends on the file existing until it is
        // removed.
        std::ofstream(path) << "audio";
        return path;
    }
    MusicSettings settings(std::vector<std::string> tracks, bool shuffle, bool loop) {
        MusicSettings s;
        s.PlayMusic = true;
        s.RandomMusic = shuffle;
        s.LoopMusic = loop;
        s.Music = std::move(tracks);
        return s;
    }
    // Ends whatever plays, as its player would; false when nothing plays.
    bool endTrack() {
        // The MPEG player reports an end only on a tick, so a decoder track is ended by finishing
        // the fake and then firing the timer.
        if (music->MpegPlayer() && music->MpegPlayer()->Playing()) {
            fake.finish();
            timers.last->fire();
            return true;
        }
        if (media && media->Playing()) {
            media->finish();
            return true;
        }
        return false;
    }
    // Plays until the music stops by itself (at most `limit` tracks); the tracks that played.
    std::vector<std::string> playThrough(int limit = 20) {
        std::vector<std::string> order;
        for (int i = 0; i < limit; ++i) {
            const std::string current = music->MusicSet().CurrentTrack;
            // Stops at an empty current track or when nothing plays. `limit` bounds looped runs,
            // which never stop on their own.
            if (current.empty() || !endTrack()) break;
            order.push_back(current);
        }
        return order;
    }
};

TEST_F(MusicPlaybackTest, NothingPlaysWithoutAListOrWithMusicOff) {
    // Neither an empty list nor PlayMusic false creates a player or starts a track.
    music->StartMusic(settings({}, false, true));
    auto off = settings({track("a.wav")}, false, true);
    off.PlayMusic = false;
    music->StartMusic(off);
    EXPECT_EQ(music->MpegPlayer(), nullptr);
    EXPECT_EQ(music->Media(), nullptr);
    EXPECT_TRUE(started.empty());
}

TEST_F(MusicPlaybackTest, SequencesFollowOrderShuffleAndLoop) {
    const std::vector<std::string> three = {track("a.wav"), track("b.ogg"), track("c.flac")};
    const std::string one = track("one.wav");
    // The shuffled order the seeded generator gives for three tracks.
    raster::RandSeed(kSeed);
    std::vector<std::string> shuffled;
    // Three separate draws from Random(3), so the expected list may hold a track twice. The
    // shuffled run plays exactly these three tracks.
    for (int i = 0; i < 3; ++i) shuffled.push_back(three[std::size_t(raster::Random(3))]);

    struct Case {
        const char* name;
        std::vector<std::string> tracks;
        bool shuffle, loop;
        std::vector<std::string> expected;  // with loop: the first tracks of an endless run
    };
    const std::vector<Case> cases = {
        {"in order, once", three, false, false, three},
        {"in order, looped", three, false, true,
         {three[0], three[1], three[2], three[0], three[1], three[2], three[0]}},
        {"one track, once", {one}, false, false, {one}},
        {"one track, looped", {one}, false, true, {one, one, one, one, one, one, one}},
        {"shuffled, once: exactly three", three, true, false, shuffled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        started.clear();
        music->StartMusic(settings(c.tracks, c.shuffle, c.loop));
        const auto order = playThrough(int(c.expected.size()));
        EXPECT_EQ(order, c.expected);
        // Ending the last counted track of a loop has started the next one.
        EXPECT_EQ(std::vector<std::string>(started.begin(),
                                           started.begin() + std::min(started.size(), order.size())),
                  c.expected);
        // A looped run has started one track more than it ended: the one after the last counted.
        EXPECT_EQ(started.size(), c.expected.size() + (c.loop ? 1 : 0));
        if (!c.loop) {
            // A run that is not looped ends with TrackIndex and PlayedCount at -1 and no current
            // track.
            EXPECT_EQ(music->MusicSet().TrackIndex, -1);
            EXPECT_EQ(music->MusicSet().PlayedCount, -1);
            EXPECT_TRUE(music->MusicSet().CurrentTrack.empty());
        }
        // The playlist is cleared before the stop, so the end that the stop reports starts nothing
        // more.
        music->ClearPlaylist();
        music->StopMusic();
    }
}

TEST_F(MusicPlaybackTest, MpegFilesGoToTheDecoderUnlessTheMediaPlayerIsAskedFor) {
    const std::vector<std::string> tracks = {track("a.mp3"), track("b.MP3"), track("c.wav"),
                                             track("d.mid")};
    music->StartMusic(settings(tracks, false, false));
    // The extension is matched without regard to case: a.mp3 and b.MP3 go to the decoder, while
    // c.wav and d.mid go to the media player.
    EXPECT_EQ(fake.openName(), tracks[0]);
    ASSERT_TRUE(endTrack());
    EXPECT_EQ(fake.openName(), tracks[1]);
    ASSERT_TRUE(endTrack());
    EXPECT_EQ(started, (std::vector<std::string>{tracks[2]}));
    ASSERT_TRUE(endTrack());
    EXPECT_EQ(started, (std::vector<std::string>{tracks[2], tracks[3]}));
    ASSERT_TRUE(endTrack());
    EXPECT_FALSE(endTrack());

    started.clear();
    // With this flag set, all four tracks, MP3s included, go to the media player.
    music->UseMediaPlayerForMp3 = true;
    music->StartMusic(settings(tracks, false, false));
    EXPECT_EQ(playThrough(), tracks);
    EXPECT_EQ(started, tracks);
}

TEST_F(MusicPlaybackTest, ClearingThePlaylistBeforeTheStopPlaysNothingMore) {
    const std::vector<std::string> tracks = {track("a.wav"), track("b.mp3"), track("c.wav")};
    music->StartMusic(settings(tracks, false, true));
    ASSERT_TRUE(media->Playing());
    music->ClearPlaylist();
    music->StopMusic();  // the media player's stop notifies, as the Windows one does
    EXPECT_FALSE(media->Playing());
    EXPECT_EQ(started, (std::vector<std::string>{tracks[0]}));

    music->StartMusic(settings(tracks, false, true));
    ASSERT_TRUE(endTrack());  // to the MP3
    fake.clearLog();
    music->ClearPlaylist();
    music->StopMusic();
    // Stopping an MPEG track asks for the player mode, then stops and closes the stream.
    EXPECT_EQ(fake.calls(), "GetPlayerMode Stop Close");
    EXPECT_FALSE(music->MpegPlayer()->Playing());
}

TEST_F(MusicPlaybackTest, AFailingTrackEndsTheMusicThere) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;  // run on the second track before its turn
    };
    const std::string broken = temp.file("b.wav");
    const std::vector<Case> cases = {
        {"deleted before its turn", [&] { fs::remove(broken); }},
        {"the media player cannot open it",
         [&] { mediaCanOpen = [&](const std::string& p) { return p != broken; }; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before makeMusic, so the previous case's refusal does not reach the new players.
        mediaCanOpen = [](const std::string&) { return true; };
        makeMusic();
        started.clear();
        const std::vector<std::string> tracks = {track("a.wav"), track("b.wav"), track("c.wav")};
        c.breakIt();
        music->StartMusic(settings(tracks, false, true));
        ASSERT_TRUE(endTrack());
        // Although the run loops, the broken second track ends it: nothing after it starts.
        EXPECT_FALSE(endTrack());  // nothing plays and nothing will
        EXPECT_EQ(started, (std::vector<std::string>{tracks[0]}));
    }
}

TEST_F(MusicPlaybackTest, AMissingOrIncompleteDecoderLibraryEndsTheMusicAtTheFirstMp3) {
    // With a missing folder or the library from noSeekDecoderFolder, the music stops at b.mp3. The
    // MPEG player exists but is not Loaded.
    for (const std::string& folder : {std::string("/nonexistent"), noSeekDecoderFolder()}) {
        SCOPED_TRACE(folder);
        decoderFolder = folder;
        makeMusic();
        started.clear();
        const std::vector<std::string> tracks = {track("a.wav"), track("b.mp3"), track("c.wav")};
        music->StartMusic(settings(tracks, false, true));
        ASSERT_TRUE(endTrack());
        EXPECT_FALSE(endTrack());
        ASSERT_NE(music->MpegPlayer(), nullptr);
        EXPECT_FALSE(music->MpegPlayer()->Loaded());
        EXPECT_EQ(started, (std::vector<std::string>{tracks[0]}));
        music->ClearPlaylist();
        music->StopMusic();  // with no library: nothing to stop, nothing raised
    }
}

}  // namespace
