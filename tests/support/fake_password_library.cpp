// Stand-ins of the system's password libraries for the tests: each call is appended to the file
// named by FAKE_PASSWORD_LOG, and the verification answers FAKE_PASSWORD_ANSWER.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[maybe_unused]] void log(const char* text) {
    if (const char* path = std::getenv("FAKE_PASSWORD_LOG")) {
        if (FILE* f = std::fopen(path, "a")) {
            std::fputs(text, f);
            std::fclose(f);
        }
    }
}

}  // namespace

#ifdef FAKE_VERIFY
extern "C" int VerifyScreenSavePwd(std::uint32_t window) {
    char line[64];
    std::snprintf(line, sizeof line, "verify %u\n", unsigned(window));
    log(line);
    const char* answer = std::getenv("FAKE_PASSWORD_ANSWER");
    return answer ? int(std::strtol(answer, nullptr, 0)) : 1;
}
#endif

#ifdef FAKE_CHANGE
extern "C" int PwdChangePasswordA(const char* provider, std::uint32_t window, std::uint32_t r1,
                                  std::uint32_t r2) {
    char line[128];
    std::snprintf(line, sizeof line, "change %s %u %u %u\n", provider, unsigned(window),
                  unsigned(r1), unsigned(r2));
    log(line);
    return 42;
}
#endif

// Present in every variant, so that a library without the wanted export still loads.
extern "C" int FakePasswordLibrary() {
    return 1;
}
