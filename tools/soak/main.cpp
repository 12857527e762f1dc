// imagesaver-soak: runs the slideshow for many transitions under changing pictures, settings,
// sizes and pacing, and checks that memory, descriptors and threads stay flat.
//
//   imagesaver-soak [--transitions N] [--warm-up N] [--seed S] [--pictures N]
//                   [--rss-growth-mb M] [--report-every N]
//
// Exit status: 0 when nothing leaked, 1 on a leak or a stalled transition, 2 on bad arguments.
#include <QApplication>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/memory_policy.h"
#include "soak_run.h"

namespace {

// Errors print to stderr with status 2; --help uses the same text on stdout with status 0.
int usage(std::FILE* to = stderr, int exitCode = 2) {
    std::fprintf(to,
                 "usage: imagesaver-soak [--transitions N] [--warm-up N] [--seed S] "
                 "[--pictures N] [--rss-growth-mb M] [--report-every N]\n");
    return exitCode;
}

// strtoll in base 10 must use up the whole text, and errno catches overflow. Leading spaces and
// '+' are accepted, and both bounds are inclusive.
bool parseNumber(const char* text, long long low, long long high, long long& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

// Bytes to mebibytes: 1 << 20 bytes is 1.0.
double megabytes(std::int64_t bytes) {
    return double(bytes) / (1 << 20);
}

}  // namespace

int main(int argc, char** argv) {
    platform::ReturnLargeBlocksToTheSystem();  // as the saver program does
    soak::SoakOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long long value = 0;
        // The next argument is consumed only when one exists. A value that fails the range check
        // sends the option to usage with status 2.
        auto number = [&](long long low, long long high) {
            return i + 1 < argc && parseNumber(argv[++i], low, high, value);
        };
        if (arg == "--help" || arg == "-h") {
            return usage(stdout, 0);
        } else if (arg == "--report-every" && number(1, 100000000)) {
            options.reportEvery = int(value);
        } else if (arg == "--transitions" && number(1, 100000000)) {
            options.transitions = int(value);
        } else if (arg == "--warm-up" && number(1, 100000000)) {
            options.warmUp = int(value);
        } else if (arg == "--seed" && number(0, 0xffffffffLL)) {
            options.seed = std::uint32_t(value);
        } else if (arg == "--pictures" && number(1, 1000)) {
            options.pictures = int(value);
        } else if (arg == "--rss-growth-mb" && number(0, 1 << 20)) {
            // Megabytes to bytes. The cap of 1 << 20 MB keeps the shift well inside int64.
            options.residentGrowthLimit = std::int64_t(value) << 20;
        } else {
            return usage();
        }
    }

    // The last argument 0 leaves settings the caller already made in the environment in place.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The media back end that copes without a sound device, as the saver sets it.
    setenv("QT_MEDIA_BACKEND", "gstreamer", 0);
    // Built after the environment is set, so Qt picks up both variables.
    QApplication app(argc, argv);

    const soak::SoakReport r = soak::runSoak(options);
    std::printf("seed %u\n", options.seed);
    std::printf(
        "ticks %d (the first 150 prime the buffers at the largest sizes), transitions %d "
        "(%d threaded), frames %lld, stalls %d\n",
        r.ticks, r.transitions, r.threadedTransitions, static_cast<long long>(r.frames), r.stalls);
    std::printf("control resized %d times, settings changed %d times, folder emptied %d times\n",
                r.resizes, r.settingChanges, r.emptied);
    std::printf("RSS: start %.1f MB, after warm-up %.1f MB, end %.1f MB (growth %+.1f MB)\n",
                megabytes(r.start.residentBytes), megabytes(r.warm.residentBytes),
                megabytes(r.end.residentBytes),
                megabytes(r.end.residentBytes - r.warm.residentBytes));
    std::printf("heap in use: after warm-up %.1f MB, end %.1f MB\n", megabytes(r.warm.heapBytes),
                megabytes(r.end.heapBytes));
    std::printf("open descriptors: after warm-up %d, end %d\n", r.warm.openDescriptors,
                r.end.openDescriptors);
    std::printf("threads: after warm-up %d, end %d (%s)\n", r.warm.threads, r.end.threads,
                soak::describeThreads().c_str());
    // The open descriptors are listed only when their count grew, to help find what stayed open.
    if (r.end.openDescriptors > r.warm.openDescriptors)
        std::printf("descriptors at the end: %s\n", soak::describeDescriptors().c_str());

    bool failed = false;
    if (r.stalls > 0) {
        std::printf("FAIL: %d transitions did not end\n", r.stalls);
        failed = true;
    }
    // Growth is measured from the warm-up snapshot, so buffers filled while warming up do not
    // count. It must exceed the limit to fail, so a limit of 0 fails any growth.
    if (r.end.residentBytes - r.warm.residentBytes > options.residentGrowthLimit) {
        std::printf("FAIL: resident memory grew beyond %.0f MB after warm-up\n",
                    megabytes(options.residentGrowthLimit));
        failed = true;
    }
    if (r.end.openDescriptors > r.warm.openDescriptors) {
        std::printf("FAIL: open descriptors grew\n");
        failed = true;
    }
    if (r.end.threads > r.warm.threads) {
        std::printf("FAIL: threads grew\n");
        failed = true;
    }
    if (r.transitions == 0) {
        std::printf("FAIL: no transition completed\n");
        failed = true;
    }
    // Every check runs before this, so each failure is printed, not just the first.
    std::printf(failed ? "LEAK OR STALL\n" : "OK\n");
    return failed ? 1 : 0;
}
