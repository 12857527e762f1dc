#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

#include "shell/core/shell_host.h"

namespace shell {

// Looks at a foreign host window now and then: nothing tells a child window that its host
// changed size or went away. Calls `resized` when the host's size changes and `gone` once
// when it no longer exists.
class HostWatch : public QObject, public ForeignWindowWatch {
public:
    static constexpr int kPollMs = 250;

    HostWatch(std::uint32_t host, std::function<void(int width, int height)> resized,
              std::function<void()> gone);

private:
    void check();

    std::uint32_t m_host;
    std::function<void(int, int)> m_resized;
    std::function<void()> m_gone;
    QTimer m_timer;
    int m_width = -1;
    int m_height = -1;
};

}  // namespace shell
