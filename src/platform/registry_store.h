#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// The registry stand-in: a read-only store of keys and typed values, loaded from a text file in
// the REGEDIT4 export format:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\Software\Vantuware\My Saver]
//   @="/srv/savers/my saver"
//   "Count"=dword:0000001e
//
// One file per root: the local machine's keys in the system file, the current user's in the
// user file. Sections of the other root are ignored. Key paths and value names match without
// regard to case; "@" is the default (unnamed) value. Strings take the escapes \\ and \";
// dwords are up to eight hex digits; any other type (hex:..., hex(2):..., continued over
// lines ending with '\') is kept as an unreadable value. Malformed lines are skipped. As when
// the file is imported, a later value of the same name replaces an earlier one.
enum class RegistryRoot { LocalMachine, CurrentUser };

struct RegistryValue {
    enum class Type { String, Dword, Other };
    Type type = Type::Other;
    std::string text;         // Type::String
    std::uint32_t dword = 0;  // Type::Dword
};

class RegistryStore {
public:
    RegistryStore() = default;

    static RegistryStore fromText(std::string_view text, RegistryRoot root);
    // A missing or unreadable file gives an empty store.
    static RegistryStore fromFile(const std::string& path, RegistryRoot root);
    // The store of `root` at the location of processEnvironment().
    static RegistryStore open(RegistryRoot root);

    // A key exists when it has a section of its own or a subkey has one. `keyPath` is relative
    // to the root, with '\' between the parts (a leading '\' is allowed).
    bool keyExists(std::string_view keyPath) const;
    // The value `name` ("" for the default value) of a key, or null.
    const RegistryValue* value(std::string_view keyPath, std::string_view name) const;

private:
    using Values = std::unordered_map<std::string, RegistryValue>;  // by folded name
    std::map<std::string, Values> m_keys;                           // by folded, normalised path
};

}  // namespace platform
