/*
 * Shows one rewritable progress line on a terminal stream by sending a carriage return and an
 * erase-to-end-of-line before each text. due() allows the first show() one second after
 * construction and later ones 100 ms apart. clear() erases the line only if show() drew something.
 */
#include "terminal_progress.h"

#include <unistd.h>

namespace tools {

TerminalProgress::TerminalProgress(std::FILE* stream)
    : m_stream(stream),
      m_terminal(::isatty(::fileno(stream)) == 1),
      m_next(Clock::now() + std::chrono::seconds(1)) {}

bool TerminalProgress::due() const {
    return m_terminal && Clock::now() >= m_next;
}

void TerminalProgress::show(const std::string& text) {
    if (!m_terminal)
        return;
    std::fprintf(m_stream, "\r\033[K%s", text.c_str());
    std::fflush(m_stream);
    m_shown = true;
    m_next = Clock::now() + std::chrono::milliseconds(100);
}

void TerminalProgress::clear() {
    if (!m_shown)
        return;
    std::fputs("\r\033[K", m_stream);
    std::fflush(m_stream);
    m_shown = false;
}

std::string groupedCount(std::size_t count) {
    std::string digits = std::to_string(count);
    // Inserts commas from the right, every three digits. For 1234567 it inserts at 4, giving
    // "1234,567", then at 1, giving "1,234,567", and stops once at reaches 1.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

}  // namespace tools
