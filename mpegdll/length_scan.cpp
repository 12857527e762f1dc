/*
 * Finds a file's exact length on a background thread. The constructor opens the file and starts
 * run(), which reads it through libmpg123 reader hooks over a descriptor of its own, scans every
 * frame and publishes the sample count. Cancelling makes the next read fail, so a scan ends soon
 * after the destructor asks for it and joins.
 */
#include "mpegdll/length_scan.h"

#include <fcntl.h>
#include <mpg123.h>
#include <unistd.h>

#include <cerrno>

namespace mpegdll {
namespace {

struct ScanInput {
    int fd;
    const std::atomic<bool>* cancel;
};

mpg123_ssize_t readScanInput(void* handle, void* buffer, size_t bytes) {
    auto* input = static_cast<ScanInput*>(handle);
    // A read that fails while cancelled makes mpg123_scan stop with an error, so no length is
    // stored and frames() stays -1.
    if (input->cancel->load(std::memory_order_relaxed))
        return -1;
    ssize_t n;
    do {
        n = ::read(input->fd, buffer, bytes);
    } while (n < 0 && errno == EINTR);
    return n;
}

off_t seekScanInput(void* handle, off_t offset, int whence) {
    return ::lseek(static_cast<ScanInput*>(handle)->fd, offset, whence);
}

}  // namespace

LengthScan::LengthScan(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // When the file cannot be opened no thread starts, and frames() stays -1 for good.
    if (fd < 0)
        return;
    m_thread = std::thread([this, fd] { run(fd); });
}

LengthScan::~LengthScan() {
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void LengthScan::run(int fd) {
    ScanInput input{fd, &m_cancel};
    int err = MPG123_OK;
    mpg123_handle* decoder = mpg123_new(nullptr, &err);
    if (decoder) {
        mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        if (mpg123_replace_reader_handle(decoder, readScanInput, seekScanInput, nullptr) ==
                MPG123_OK &&
            mpg123_open_handle(decoder, &input) == MPG123_OK) {
            if (mpg123_scan(decoder) == MPG123_OK && !m_cancel) {
                const off_t frames = mpg123_length(decoder);
                // A non-positive length, such as the library's error value, is published as 0
                // rather than left at -1.
                m_frames.store(frames > 0 ? frames : 0, std::memory_order_release);
            }
            mpg123_close(decoder);
        }
        mpg123_delete(decoder);
    }
    ::close(fd);
}

}  // namespace mpegdll
