// Any text as a REGEDIT4 store: every key and value name that the text mentions is looked up
// under both roots, and a value found is of the type its line gave it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_store.h"

namespace {

// The key paths ("[...]" lines, less the root) and value names ("..."= or @=) of the text,
// found roughly: the store must cope with whatever this finds.
void mentionedNames(std::string_view text, std::vector<std::string>& keys,
                    std::vector<std::string>& names) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.size() > 2 && line.front() == '[') {
            const std::size_t close = line.rfind(']');
            std::string_view path =
                line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1);
            const std::size_t cut = path.find('\\');
            keys.emplace_back(cut == std::string_view::npos ? std::string()
                                                            : std::string(path.substr(cut)));
        } else if (line.size() > 1 && line.front() == '"') {
            const std::size_t close = line.find('"', 1);
            if (close != std::string_view::npos)
                names.emplace_back(line.substr(1, close - 1));
        }
    }
    names.emplace_back();  // the default value
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> keys, names;
    mentionedNames(text, keys, names);
    if (keys.size() > 64)
        keys.resize(64);
    if (names.size() > 64)
        names.resize(64);
    for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
        const RegistryStore store = RegistryStore::fromText(text, root);
        for (const std::string& key : keys) {
            const bool exists = store.keyExists(key);
            for (const std::string& name : names) {
                const RegistryValue* value = store.value(key, name);
                // A value lives in a key that exists.
                if (value && !exists)
                    std::abort();
                if (value && value->type != RegistryValue::Type::String && !value->text.empty())
                    std::abort();
            }
        }
    }
    return 0;
}
