#include "shell/core/picture_prefetch.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "raster/pixel_allocator.h"
#include "transition/picture_loading.h"

namespace shell {

// One load, shared by the owner and the thread; the result and the flags under `lock`.
struct PicturePrefetch::Job {
    PictureRequest request;
    Done done;  // owner's thread only
    std::atomic<bool> cancelled{false};
    std::mutex lock;
    bool ready = false;
    std::optional<transition::LoadedPicture> result;
};

// The next load for the thread, and whether its owner is gone.
struct PicturePrefetch::Queue {
    std::mutex lock;
    std::condition_variable wake;
    std::shared_ptr<Job> next;
    bool closed = false;
};

namespace {

using Job = PicturePrefetch::Job;
using Queue = PicturePrefetch::Queue;

void runLoad(Job& job) {
    std::optional<transition::LoadedPicture> result;
    try {
        const PictureRequest& request = job.request;
        result = transition::loadPicture(request.decoder.get(), request.path, request.scrambled,
                                         request.color, request.goal, &job.cancelled);
    } catch (...) {
        // Unreadable, refused, undecodable or cancelled: nothing to show.
    }
    std::lock_guard<std::mutex> guard(job.lock);
    if (!job.cancelled)
        job.result = std::move(result);
    job.ready = true;
}

// A load frees tens of megabytes at once, and the pictures it made are freed later on the
// owner's thread; either way the memory returns to this thread's own malloc arena, which would
// keep it resident. It is given back before and after each load, while nothing waits.
void giveBackFreedMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void serve(const std::shared_ptr<Queue>& queue) {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> guard(queue->lock);
            queue->wake.wait(guard, [&] { return queue->closed || queue->next; });
            if (queue->closed)
                return;
            job = std::move(queue->next);
        }
        giveBackFreedMemory();
        runLoad(*job);
        job.reset();
        giveBackFreedMemory();
        // The picture took its storage from the block the last transition freed; the rest
        // would stay resident for the whole interval, and the next transition's old bitmap
        // takes the outgoing picture's block.
        raster::releaseSparePixels();
    }
}

}  // namespace

PicturePrefetch::PicturePrefetch(const TimerFactory& timers)
    : m_poll(timers([this] { collect(); })) {
    m_poll->setInterval(10);
}

PicturePrefetch::~PicturePrefetch() {
    cancel();
    if (m_queue) {
        std::lock_guard<std::mutex> guard(m_queue->lock);
        m_queue->closed = true;
        m_queue->wake.notify_all();
    }
}

void PicturePrefetch::start(PictureRequest request, Done done) {
    cancel();
    auto job = std::make_shared<Job>();
    job->request = std::move(request);
    job->done = std::move(done);
    if (!m_queue) {
        auto queue = std::make_shared<Queue>();
        std::thread(serve, queue).detach();
        m_queue = std::move(queue);
    }
    m_job = job;
    {
        std::lock_guard<std::mutex> guard(m_queue->lock);
        m_queue->next = std::move(job);
        m_queue->wake.notify_all();
    }
    m_poll->start();
}

void PicturePrefetch::collect() {
    if (!m_job) {
        m_poll->stop();
        return;
    }
    std::optional<transition::LoadedPicture> result;
    {
        std::lock_guard<std::mutex> guard(m_job->lock);
        if (!m_job->ready)
            return;
        result = std::move(m_job->result);
    }
    m_poll->stop();
    // Done may start the next load: the finished job is let go first.
    const std::shared_ptr<Job> job = std::move(m_job);
    job->done(std::move(result));
}

void PicturePrefetch::cancel() {
    m_poll->stop();
    if (!m_job)
        return;
    m_job->cancelled = true;
    m_job.reset();
}

bool PicturePrefetch::running() const {
    return m_job != nullptr;
}

}  // namespace shell
