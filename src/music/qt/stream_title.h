#pragma once

#include <string>

namespace music {

// Names the media player's sound-server streams: every PulseAudio sink gstreamer creates in
// this process from now on plays with the role "music" and shows `title` as its stream name,
// unless the track names itself (a title tag). Safe from any thread.
void SetMediaStreamTitle(const std::string& title);

}  // namespace music
