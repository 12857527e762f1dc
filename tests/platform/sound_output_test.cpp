// Where the sound goes: the server's name as the PulseAudio protocol reports it, and the answer
// when nothing can be reached.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/sound_output.h"

namespace {

// A name with "(on PipeWire X)" yields "PipeWire X" and ignores the version; otherwise the result
// is "PulseAudio" plus the version, or just "PulseAudio" when the version is empty.
TEST(SoundOutputTest, TheServerIsNamedByWhatItRuns) {
    const struct {
        const char* serverName;
        const char* version;
        const char* expected;
    } cases[] = {
        {"PulseAudio (on PipeWire 0.3.65)", "15.0.0", "PipeWire 0.3.65"},
        {"PulseAudio (on PipeWire 1.2.7)", "15.0.0", "PipeWire 1.2.7"},
        {"pulseaudio", "16.1", "PulseAudio 16.1"},
        {"pulseaudio", "", "PulseAudio"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::SoundServerName(c.serverName, c.version), c.expected) << c.serverName;
    }
}

// Sets an environment variable for the scope.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; string literals
    // do.
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        // m_old stays empty when the variable was unset, which lets the destructor tell unset
        // apart from set to an empty value.
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(SoundOutputTest, NoServerAndNoAlsaDeviceIsNoOutput) {
    char folder[] = "/tmp/sound-output-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string emptyConfig = std::string(folder) + "/alsa.conf";
    std::ofstream(emptyConfig).put('\n');
    // A unix socket path that does not exist, so no sound server can answer.
    ScopedEnv pulse("PULSE_SERVER", std::string("unix:") + folder + "/no-such-socket");
    // A config file holding only a newline defines no ALSA devices.
    ScopedEnv alsa("ALSA_CONFIG_PATH", emptyConfig);
    EXPECT_FALSE(platform::SoundServerReachable());
    const platform::SoundOutput output = platform::ProbeSoundOutput();
    EXPECT_EQ(output.kind, platform::SoundOutput::Kind::none);
    EXPECT_EQ(output.name, "");
    // rmdir only succeeds once the file inside the folder has been removed.
    std::remove(emptyConfig.c_str());
    rmdir(folder);
}

}  // namespace
