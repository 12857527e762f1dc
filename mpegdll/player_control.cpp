/*
 * Holds the mode changes shared with the worker. pause and resume flip the pause request and the
 * mode together under m_mutex and wake the worker. The protected helpers let the player start,
 * stop and finish a worker under that same lock.
 */
#include "mpegdll/player_control.h"

namespace mpegdll {

void PlayerControl::pause(bool resume) {
    m_error = 0;
    std::lock_guard lock(m_mutex);
    if (resume) {
        // Resume is allowed only from paused, and pause only from playing. Anything else sets the
        // mode error and changes nothing.
        if (m_mode != Mode::paused) return fail(kErrMode);
        m_pauseRequest = false;
        m_mode = Mode::playing;
    } else {
        if (m_mode != Mode::playing) return fail(kErrMode);
        m_pauseRequest = true;
        m_mode = Mode::paused;
    }
    m_wake.notify_all();
}

std::int32_t PlayerControl::playerMode() {
    m_error = 0;
    switch (mode()) {
        case Mode::closed: return kModeClosed;
        case Mode::stopped: return kModeStopped;
        case Mode::paused: return kModePaused;
        case Mode::playing: return kModePlaying;
        case Mode::ended: return kModeEnded;
    }
    return kModeClosed;
}

void PlayerControl::resetPlayerMode() {
    m_error = 0;
    std::lock_guard lock(m_mutex);
    // Only an ended track goes back to stopped; every other mode is left as it is.
    if (m_mode == Mode::ended) m_mode = Mode::stopped;
}

void PlayerControl::setPriority(std::int32_t priority) {
    m_error = 0;
    if (priority < -15 || priority > 15) return fail(kErrMode);
    m_priority = priority;
}

PlayerControl::Mode PlayerControl::mode() {
    std::lock_guard lock(m_mutex);
    return m_mode;
}

void PlayerControl::setMode(Mode mode) {
    std::lock_guard lock(m_mutex);
    m_mode = mode;
}

void PlayerControl::markPlaying() {
    std::lock_guard lock(m_mutex);
    m_stopRequest = false;
    m_pauseRequest = false;
    m_mode = Mode::playing;
}

void PlayerControl::askStop() {
    std::lock_guard lock(m_mutex);
    m_stopRequest = true;
    // Clearing the pause request as well ends a paused worker's wait at once.
    m_pauseRequest = false;
    m_wake.notify_all();
}

void PlayerControl::stopDone() {
    std::lock_guard lock(m_mutex);
    m_stopRequest = false;
    if (m_mode == Mode::playing || m_mode == Mode::paused) m_mode = Mode::stopped;
}

}  // namespace mpegdll
