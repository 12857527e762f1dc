#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "picture/jpeg/jpeg_decoder.h"
#include "picture/picture_decoder.h"
#include "raster/bitmap.h"
#include "shell/core/shell_host.h"
#include "transition/picture.h"

namespace shell {

// What a picture load needs, as plain values taken on the user-interface thread.
struct PictureRequest {
    std::string path;
    bool scrambled = false;
    std::shared_ptr<picture::PictureDecoder> decoder;  // shared: a load may outlive its owner
    raster::ColorRef color = 0;
    picture::JpegScaleGoal goal;  // a pure function of values, callable on any thread
};

// Reads and decodes one picture at a time on a thread of its own (transition::loadPicture), so
// the user-interface thread never waits on a file, and hands the plain result to `done` on the
// thread that owns this object, from its event loop: the picture, or nothing when it could not
// be loaded. The result passes under the load's mutex; the owner's thread looks for it every
// 10 ms (on a timer of `timers`) while a load runs.
//
// One thread serves every load of the owner (so the memory its loads use is reused from one
// picture to the next). It shares only the loads' own state with the owner and is detached:
// neither cancel() nor the destructor waits for a read or a decode. A cancelled load never
// reports; it stops at its next check (between pieces of the file and rows of a JPEG), and after
// the owner is gone the thread ends by itself.
class PicturePrefetch {
public:
    using Done = std::function<void(std::optional<transition::LoadedPicture>)>;

    explicit PicturePrefetch(const TimerFactory& timers);
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // Starts a load, cancelling the one before.
    void start(PictureRequest request, Done done);
    void cancel();
    // A load was started and has not reported nor been cancelled.
    bool running() const;

    struct Job;
    struct Queue;

private:
    void collect();

    std::unique_ptr<ShellTimer> m_poll;
    std::shared_ptr<Queue> m_queue;  // created with the thread, at the first load
    std::shared_ptr<Job> m_job;
};

}  // namespace shell
