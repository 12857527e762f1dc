// Any text as an effect list: every style read back from the set, written out as a list and
// read again, gives the same set.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/effect_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const settings::TEffectSet set = settings::ParseEffectList(text);
    std::string written;
    for (std::size_t style = 0; style < set.size(); ++style) {
        if (set.test(style))
            written += std::to_string(style) + ",";
    }
    if (settings::ParseEffectList(written) != set)
        std::abort();
    return 0;
}
