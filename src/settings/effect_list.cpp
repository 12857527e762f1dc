/*
 * Turns a comma-terminated list of numbers into a set of effect flags.
 */
#include "settings/effect_list.h"

#include "settings/integer_text.h"

namespace settings {

TEffectSet ParseEffectList(std::string_view text) {
    TEffectSet set;
    for (std::size_t comma = text.find(','); comma != std::string_view::npos;
         comma = text.find(',')) {
        const std::optional<std::int32_t> number = ParseSettingInteger(text.substr(0, comma));
        // set.size() bounds the numbers kept; out-of-range ones are dropped without notice.
        if (number && *number >= 0 && std::size_t(*number) < set.size())
            set.set(std::size_t(*number));
        text.remove_prefix(comma + 1);
    }
    return set;
}

}  // namespace settings
