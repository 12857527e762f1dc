/*
 * Loads pictures on one detached thread per PicturePrefetch. start cancels the previous Job and
 * puts the new one into the Queue's single `next` slot, creating the queue and its thread on first
 * use. serve takes jobs one at a time and calls runLoad, which posts the result to `context`'s
 * event loop. The Job is shared by the owner, the thread and the posted functor, so whichever
 * finishes last frees it. cancel and the posted functor coordinate through `cancelled` and `lock`.
 */
#include "shell/picture_prefetch.h"

#include <QMetaObject>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "transition/picture_loading.h"

namespace shell {

// One load. `context` is cleared under `lock` when the load is cancelled, so the thread never
// posts to an owner that is going away.
struct PicturePrefetch::Job {
    PictureRequest request;
    Done done;
    // Atomic because the loading thread reads it, and loadPicture checks it while it reads and
    // decodes.
    std::atomic<bool> cancelled{false};
    bool reported = false;  // user-interface thread only
    std::mutex lock;
    QObject* context = nullptr;
};

// The next load for the thread, and whether its owner is gone.
struct PicturePrefetch::Queue {
    std::mutex lock;
    std::condition_variable wake;
    // One slot only: a start before the thread takes the job overwrites it, so only the newest
    // load waits.
    std::shared_ptr<Job> next;
    bool closed = false;
};

namespace {

using Job = PicturePrefetch::Job;
using Queue = PicturePrefetch::Queue;

void runLoad(const std::shared_ptr<Job>& job) {
    // Stays empty if the load throws, so `done` then receives nothing.
    auto result = std::make_shared<std::optional<transition::LoadedPicture>>();
    try {
        const PictureRequest& request = job->request;
        *result = transition::loadPicture(request.decoder.get(), request.path, request.scrambled,
                                          request.color, request.goal, &job->cancelled);
    } catch (...) {
        // Unreadable, refused, undecodable or cancelled: nothing to show.
    }
    // Checking and posting under the job's lock means that once cancel() returns, no new post can
    // be made.
    std::lock_guard<std::mutex> guard(job->lock);
    if (!job->context || job->cancelled)
        return;
    QMetaObject::invokeMethod(
        job->context,
        [job, result] {
            // A post made before cancel can still arrive; it is dropped here, on the
            // user-interface thread.
            if (job->cancelled)
                return;
            job->reported = true;
            job->done(std::move(*result));
        },
        Qt::QueuedConnection);
}

void serve(const std::shared_ptr<Queue>& queue) {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> guard(queue->lock);
            // Closing wins over a waiting job: the thread returns without running it.
            queue->wake.wait(guard, [&] { return queue->closed || queue->next; });
            if (queue->closed)
                return;
            job = std::move(queue->next);
        }
        runLoad(job);
    }
}

}  // namespace

PicturePrefetch::PicturePrefetch(QObject* context) : m_context(context) {}

PicturePrefetch::~PicturePrefetch() {
    cancel();
    if (m_queue) {
        std::lock_guard<std::mutex> guard(m_queue->lock);
        m_queue->closed = true;
        m_queue->wake.notify_all();
    }
}

// The old job is cancelled before the new one becomes m_job, so at most one job can report.
void PicturePrefetch::start(PictureRequest request, Done done) {
    cancel();
    auto job = std::make_shared<Job>();
    job->request = std::move(request);
    job->done = std::move(done);
    job->context = m_context;
    if (!m_queue) {
        auto queue = std::make_shared<Queue>();
        std::thread(serve, queue).detach();
        m_queue = std::move(queue);
    }
    m_job = job;
    std::lock_guard<std::mutex> guard(m_queue->lock);
    m_queue->next = std::move(job);
    m_queue->wake.notify_all();
}

void PicturePrefetch::cancel() {
    if (!m_job)
        return;
    {
        std::lock_guard<std::mutex> guard(m_job->lock);
        m_job->cancelled = true;
        m_job->context = nullptr;
    }
    m_job.reset();
}

// False once the result has been delivered or after cancel, which clears m_job.
bool PicturePrefetch::running() const {
    return m_job && !m_job->reported;
}

}  // namespace shell
