#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace mpegdll {

// The exact length of an MPEG audio file, found by a full scan of its frames on a thread of its
// own, so that opening a long track does not wait for it. The scan reads the file through a
// descriptor of its own and a decoder handle of its own; it stops early when cancelled (the
// read fails at once), and the owner's destructor cancels and joins it, so no scan outlives
// the library's code.
class LengthScan {
public:
    explicit LengthScan(const std::string& fileName);
    ~LengthScan();
    LengthScan(const LengthScan&) = delete;
    LengthScan& operator=(const LengthScan&) = delete;

    // The length in samples per channel once the scan has finished, else -1.
    std::int64_t frames() const { return m_frames.load(std::memory_order_acquire); }

private:
    void run(int fd);

    std::atomic<bool> m_cancel{false};
    std::atomic<std::int64_t> m_frames{-1};
    std::thread m_thread;
};

}  // namespace mpegdll
