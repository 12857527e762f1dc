#pragma once

#include <windows.h>

#include <string>

#include "music/media_player.h"

namespace music {

// The media player on the system's media control interface: WAV through "waveaudio", MIDI
// through "sequencer", anything else through "mpegvideo" (what the system's codecs play).
// Play asks for a notify message, which arrives at a hidden message-only window of the thread
// that made the player; a successful or failed end of the play is the end notification. A
// play that was stopped, closed or replaced ends with an aborted or superseded notify: none
// is passed on, so a stopped player never starts the next track by itself.
class MciMediaPlayer final : public MediaPlayer {
public:
    MciMediaPlayer();
    ~MciMediaPlayer() override;
    MciMediaPlayer(const MciMediaPlayer&) = delete;
    MciMediaPlayer& operator=(const MciMediaPlayer&) = delete;

    void Close() override;
    void SetFileName(const std::string& path) override;
    void Open() override;
    void Play() override;
    void Stop() override;
    bool Playing() const override { return m_playing; }

    // The MCI device type that plays `path`, by its extension.
    static const wchar_t* deviceTypeFor(const std::string& path);

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void notified(WPARAM flags, LPARAM device);

    HWND m_window = nullptr;
    std::string m_fileName;
    UINT m_device = 0;  // 0 = none open
    bool m_playing = false;
};

}  // namespace music
