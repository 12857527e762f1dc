#include "shell/picture_prefetch.h"

#include <QMetaObject>

#include <atomic>
#include <mutex>
#include <thread>

#include "transition/picture_loading.h"

namespace shell {

// Shared by the owner and the thread. `context` is cleared under `lock` when the load is
// cancelled, so the thread never posts to an owner that is going away.
struct PicturePrefetch::Job {
    std::atomic<bool> cancelled{false};
    bool reported = false;  // user-interface thread only
    std::mutex lock;
    QObject* context = nullptr;
};

namespace {

void runLoad(const std::shared_ptr<PicturePrefetch::Job>& job, const PictureRequest& request,
             PicturePrefetch::Done done) {
    auto result = std::make_shared<std::optional<transition::LoadedPicture>>();
    try {
        *result = transition::loadPicture(request.decoder.get(), request.path, request.scrambled,
                                          request.color, request.goal, &job->cancelled);
    } catch (...) {
        // Unreadable, refused, undecodable or cancelled: nothing to show.
    }
    std::lock_guard<std::mutex> guard(job->lock);
    if (!job->context || job->cancelled)
        return;
    QMetaObject::invokeMethod(
        job->context,
        [job, result, done = std::move(done)] {
            if (job->cancelled)
                return;
            job->reported = true;
            done(std::move(*result));
        },
        Qt::QueuedConnection);
}

}  // namespace

void PicturePrefetch::start(PictureRequest request, Done done) {
    cancel();
    auto job = std::make_shared<Job>();
    job->context = m_context;
    m_job = job;
    std::thread(runLoad, job, std::move(request), std::move(done)).detach();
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

bool PicturePrefetch::running() const {
    return m_job && !m_job->reported;
}

}  // namespace shell
