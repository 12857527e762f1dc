#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "picture/jpeg/jpeg_decoder.h"
#include "picture/picture_decoder.h"
#include "raster/bitmap.h"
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
// the user-interface thread never waits on a file, and hands the plain result to `done` through
// the event loop of `context`'s thread: the picture, or nothing when it could not be loaded.
//
// A cancelled load never reports. Its thread is detached and shares only the load's own state,
// so neither cancel() nor the destructor waits for a read or a decode: the thread stops at its
// next check (between pieces of the file and rows of a JPEG) and ends by itself.
class PicturePrefetch {
public:
    using Done = std::function<void(std::optional<transition::LoadedPicture>)>;

    explicit PicturePrefetch(QObject* context) : m_context(context) {}
    ~PicturePrefetch() { cancel(); }
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // Starts a load, cancelling the one before.
    void start(PictureRequest request, Done done);
    void cancel();
    // A load was started and has not reported nor been cancelled.
    bool running() const;

    struct Job;

private:
    QObject* m_context;
    std::shared_ptr<Job> m_job;
};

}  // namespace shell
