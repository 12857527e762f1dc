#pragma once

#include <functional>
#include <string>

namespace music {

// The platform's media player for every track the MPEG player does not take. Open, Close and
// Stop finish before they return; Play returns at once and the end of playback comes later
// through OnNotify, on the UI thread.
class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;
    virtual void Close() = 0;
    virtual void SetFileName(const std::string& path) = 0;
    // Throws std::runtime_error when the file cannot be opened.
    virtual void Open() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;

    std::function<void()> OnNotify;
};

}  // namespace music
