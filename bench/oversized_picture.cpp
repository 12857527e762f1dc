// Resident memory of the control around one oversized picture: full-HD pictures, then an
// unfitted 6000x4000 (24-megapixel) one, then full-HD pictures again, each shown by a whole
// transition at 1920x1080. Prints the resident set after each transition: it should come back
// to the full-HD figure within one transition after the large picture.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench_pictures.h"
#include "transition/vantuscreen.h"

namespace {

double residentMb() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

}  // namespace

int main() {
    transition::TVantuscreen control;
    control.setAutoSize(false);
    control.setThreaded(false);
    control.setBounds(0, 0, 1920, 1080);
    control.setColor(0x000000);
    control.setDelay(0);
    control.setStep(20);
    std::printf("start: %.0f MB resident\n", residentMb());
    const struct {
        const char* name;
        int width, height;
    } shows[] = {{"full HD", 1920, 1080}, {"full HD", 1920, 1080}, {"6000x4000", 6000, 4000},
                 {"full HD", 1920, 1080}, {"full HD", 1920, 1080}, {"full HD", 1920, 1080}};
    unsigned seed = 0;
    for (const auto& show : shows) {
        control.setStyle(effects::TShowStyle(60 + seed));
        control.setPicture(bench::noiseBitmap(show.width, show.height, ++seed));
        control.Execute();
        control.PaintMessage(nullptr);
        std::printf("after the transition to %-9s %4.0f MB resident\n", show.name, residentMb());
    }
    return 0;
}
