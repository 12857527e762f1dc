#pragma once

#include <functional>
#include <memory>

namespace music {

// A repeating timer of the UI thread: while enabled, it calls its handler every interval.
// An interval of 0 never fires.
class PollTimer {
public:
    virtual ~PollTimer() = default;
    virtual void setInterval(int milliseconds) = 0;
    virtual int interval() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
};

using PollTimerFactory = std::function<std::unique_ptr<PollTimer>(std::function<void()> onTick)>;

}  // namespace music
