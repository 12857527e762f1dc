#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace tools {

// One line of progress for long work, rewritten in place on a terminal. Nothing is shown when
// the stream is no terminal, nor before the work has taken a second; after that the line is
// redrawn at most ten times a second. Callers ask due() before building the text.
class TerminalProgress {
public:
    explicit TerminalProgress(std::FILE* stream = stderr);
    ~TerminalProgress() { clear(); }
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    bool due() const;
    void show(const std::string& text);
    // Erases the line, so that what follows starts on a clean one.
    void clear();

private:
    using Clock = std::chrono::steady_clock;
    std::FILE* m_stream;
    bool m_terminal;
    bool m_shown = false;
    Clock::time_point m_next;
};

// "12,345": counts as the tools print them.
std::string groupedCount(std::size_t count);

}  // namespace tools
