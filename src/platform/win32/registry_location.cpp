/*
 * Builds a RegistryStore from the live registry by exporting each key in kReadKeys, with all its
 * subkeys, under one root as REGEDIT4 text and passing that text to fromText, so live values reach
 * the store through the same text parser. exportKey appends each key's header line and then its
 * values to one growing string, and then recurses into its subkeys.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "platform/registry_store.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

// The keys the saver reads, copied from the real registry when a store is opened: its data
// folders under Software\Vantuware and the desktop's password setting.
constexpr const wchar_t* kReadKeys[] = {L"Software\\Vantuware", L"Control Panel\\Desktop"};

// Wraps text in double quotes and puts a backslash before each backslash or quote, so a\b"c
// becomes "a\\b\"c".
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

char hexDigit(unsigned v) {
    return "0123456789abcdef"[v & 15];
}

// One key and its subkeys in the REGEDIT4 form that RegistryStore reads. Strings become
// UTF-8, dwords stay dwords, any other type an unreadable hex value.
void exportKey(HKEY parent, const std::wstring& path, const std::string& rootName,
               std::string& out, int depth) {
    HKEY key = nullptr;
    // Recursion stops 32 levels below a start key; a key that is missing or cannot be opened adds
    // nothing, not even its header.
    if (depth > 32 ||
        ::RegOpenKeyExW(parent, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    out += "[" + rootName + "\\" + win32::narrow(path) + "]\n";
    // The longest value name, value data and subkey name size the buffers once, so every
    // enumeration step reuses them; name lengths exclude the terminator, hence the extra slot.
    DWORD valueCount = 0, maxName = 0, maxData = 0, subkeyCount = 0, maxSubkey = 0;
    ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeyCount, &maxSubkey, nullptr,
                       &valueCount, &maxName, &maxData, nullptr, nullptr);
    std::wstring name(maxName + 1, L'\0');
    std::vector<BYTE> data(maxData + 2);
    for (DWORD i = 0; i < valueCount; ++i) {
        // Both sizes are reset on every pass because RegEnumValueW overwrites them with the
        // lengths it actually returned.
        DWORD nameLength = DWORD(name.size());
        DWORD dataSize = DWORD(data.size());
        DWORD type = 0;
        if (::RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(),
                            &dataSize) != ERROR_SUCCESS)
            continue;
        // An empty name is the key's default value, written as @.
        const std::string valueName =
            nameLength == 0 ? "@" : quoted(win32::narrow(std::wstring_view(name.data(), nameLength)));
        if (type == REG_SZ) {
            std::wstring_view text(reinterpret_cast<const wchar_t*>(data.data()),
                                   dataSize / sizeof(wchar_t));
            // Stored strings usually carry their terminating nulls; they are stripped so they do
            // not reach the quoted text.
            while (!text.empty() && text.back() == L'\0')
                text.remove_suffix(1);
            out += valueName + "=" + quoted(win32::narrow(text)) + "\n";
        } else if (type == REG_DWORD && dataSize == 4) {
            // The four bytes are little-endian: bytes 01 00 00 00 give 1, written as
            // dword:00000001.
            const DWORD v = DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 |
                            DWORD(data[3]) << 24;
            std::string hex(8, '0');
            for (int k = 0; k < 8; ++k)
                hex[std::size_t(7 - k)] = hexDigit(v >> (4 * k));
            out += valueName + "=dword:" + hex + "\n";
        } else {
            out += valueName + "=hex:";
            for (DWORD k = 0; k < dataSize; ++k) {
                // Bytes are comma-separated, two digits each: 0x0a then 0xff give hex:0a,ff.
                out += k ? "," : "";
                out += hexDigit(data[k] >> 4);
                out += hexDigit(data[k]);
            }
            out += "\n";
        }
    }
    std::wstring subkey(maxSubkey + 1, L'\0');
    for (DWORD i = 0; i < subkeyCount; ++i) {
        DWORD length = DWORD(subkey.size());
        if (::RegEnumKeyExW(key, i, subkey.data(), &length, nullptr, nullptr, nullptr,
                            nullptr) == ERROR_SUCCESS)
            exportKey(parent, path + L"\\" + std::wstring(subkey.data(), length), rootName, out,
                      depth + 1);
    }
    ::RegCloseKey(key);
}

}  // namespace

// The root picks both the hive that is read and the name written in every section header; the text
// starts with the REGEDIT4 line and a blank line.
RegistryStore RegistryStore::open(RegistryRoot root) {
    const bool machine = root == RegistryRoot::LocalMachine;
    const std::string rootName = machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    std::string text = "REGEDIT4\n\n";
    for (const wchar_t* key : kReadKeys)
        exportKey(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, key, rootName, text, 0);
    return fromText(text, root);
}

}  // namespace platform
