/*
 * Reads registry export text into an in-memory store for one root, then answers key and value
 * lookups from it. Lines are split, trimmed and walked in order: a bracketed header for the chosen
 * root selects a key, and the name=data lines below it are parsed into string, dword or other
 * values. Key paths are stored lower-cased with single backslashes and value names lower-cased, so
 * matching is ASCII case-insensitive both when loading and when looking up.
 */
#include "platform/registry_store.h"

#include <optional>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/file_system.h"

namespace platform {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    // The carriage return is trimmed because lines are split only on '\n', which leaves a trailing
    // CR in files with CRLF line ends.
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// "A\\B\\\\C\\" -> "a\\b\\c": parts folded, empty parts dropped.
std::string normalisedKeyPath(std::string_view path) {
    std::string result;
    std::size_t pos = 0;
    // The <= lets the part after the last backslash, or the whole path when there is none, be
    // taken. Example: "A\\\\B" yields "a", "", "b", which joins as "a\\b".
    while (pos <= path.size()) {
        std::size_t next = path.find('\\', pos);
        if (next == std::string_view::npos)
            next = path.size();
        const std::string_view part = path.substr(pos, next - pos);
        if (!part.empty()) {
            if (!result.empty())
                result += '\\';
            result += lowerAscii(part);
        }
        pos = next + 1;
    }
    return result;
}

bool isRootName(std::string_view name, RegistryRoot root) {
    if (root == RegistryRoot::LocalMachine) {
        return equalsNoCase(name, "HKEY_LOCAL_MACHINE") || equalsNoCase(name, "HKLM");
    }
    return equalsNoCase(name, "HKEY_CURRENT_USER") || equalsNoCase(name, "HKCU");
}

// Parses a quoted string at the start of `text` ("..." with \\ and \"). On success returns the
// unescaped text and leaves `text` after the closing quote.
std::optional<std::string> quoted(std::string_view& text) {
    if (text.empty() || text.front() != '"')
        return std::nullopt;
    std::string result;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            text.remove_prefix(i + 1);
            return result;
        }
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
            result += text[++i];
        } else {
            result += c;
        }
    }
    // Without a closing quote the parse fails and `text` is left untouched.
    return std::nullopt;
}

std::optional<std::uint32_t> dwordDigits(std::string_view digits) {
    // At most 8 hex digits are accepted, so the value fits 32 bits. Example: dword:0000001f gives
    // 31.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const char l = toLowerAscii(c);
        int digit;
        if (l >= '0' && l <= '9') {
            digit = l - '0';
        } else if (l >= 'a' && l <= 'f') {
            digit = l - 'a' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + std::uint32_t(digit);
    }
    return value;
}

std::optional<RegistryValue> parseData(std::string_view data) {
    RegistryValue value;
    if (!data.empty() && data.front() == '"') {
        std::optional<std::string> text = quoted(data);
        // Anything but blanks after the closing quote makes the value invalid.
        if (!text || !trimmed(data).empty())
            return std::nullopt;
        value.type = RegistryValue::Type::String;
        value.text = std::move(*text);
        return value;
    }
    constexpr std::string_view kDword = "dword:";
    if (data.size() >= kDword.size() && equalsNoCase(data.substr(0, kDword.size()), kDword)) {
        std::optional<std::uint32_t> number = dwordDigits(data.substr(kDword.size()));
        if (!number)
            return std::nullopt;
        value.type = RegistryValue::Type::Dword;
        value.dword = *number;
        return value;
    }
    // Any hex form, such as hex: or hex(7):, is recorded with the value's default type and no
    // parsed data, so the name exists without text or number.
    if (data.size() >= 3 && equalsNoCase(data.substr(0, 3), "hex"))
        return value;  // Other
    return std::nullopt;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    // A trailing newline adds no empty last line; empty lines in between are kept and skipped
    // later.
    while (pos < text.size()) {
        std::size_t next = text.find('\n', pos);
        if (next == std::string_view::npos)
            next = text.size();
        lines.push_back(text.substr(pos, next - pos));
        pos = next + 1;
    }
    return lines;
}

}  // namespace

RegistryStore RegistryStore::fromText(std::string_view text, RegistryRoot root) {
    RegistryStore store;
    Values* current = nullptr;  // null outside a section of this root
    const std::vector<std::string_view> lines = splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = trimmed(lines[i]);
        if (line.empty() || line.front() == ';')
            continue;

        if (line.front() == '[') {
            current = nullptr;
            // rfind takes the last ']', so a key name that contains ']' keeps it.
            const std::size_t close = line.rfind(']');
            if (close == std::string_view::npos)
                continue;
            const std::string_view path = line.substr(1, close - 1);
            // A "[-...]" header deletes a key in export files. current stays null here, so that
            // section's lines are ignored.
            if (!path.empty() && path.front() == '-')
                continue;  // a deletion: nothing to read
            const std::size_t slash = path.find('\\');
            // With no backslash, substr(0, npos) is the whole path, so "[HKCU]" selects the root
            // key "".
            if (!isRootName(path.substr(0, slash), root))
                continue;
            const std::string key = normalisedKeyPath(
                slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1));
            // operator[] creates the key even when no values follow, so keyExists finds it; a
            // repeated header adds to the same key.
            current = &store.m_keys[key];
            continue;
        }
        if (!current)
            continue;

        std::string name;
        // '@' names the default value, which is stored under the empty name.
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else {
            std::optional<std::string> parsed = quoted(line);
            if (!parsed)
                continue;
            name = std::move(*parsed);
        }
        line = trimmed(line);
        if (line.empty() || line.front() != '=')
            continue;
        std::string data(trimmed(line.substr(1)));
        // Binary data is continued over lines that end with '\'.
        while (!data.empty() && data.back() == '\\' && data.front() != '"' &&
               i + 1 < lines.size()) {
            data.pop_back();
            data += trimmed(lines[++i]);
        }
        // A later value with the same name replaces the earlier one.
        if (std::optional<RegistryValue> value = parseData(data)) {
            (*current)[lowerAscii(name)] = std::move(*value);
        }
    }
    return store;
}

RegistryStore RegistryStore::fromFile(const std::string& path, RegistryRoot root) {
    FileContents file = readWholeFile(path);
    if (file.status != FileContents::Status::Read)
        return {};
    return fromText(file.bytes, root);
}

bool RegistryStore::keyExists(std::string_view keyPath) const {
    const std::string key = normalisedKeyPath(keyPath);
    // An empty path means the root itself, which exists when at least one key was read.
    if (key.empty())
        return !m_keys.empty();
    if (m_keys.count(key))
        return true;
    // A key with no section of its own still exists when a deeper one does. With "a\\b\\c" stored,
    // looking up "a" finds it as the first key at or after "a\\" that starts with that prefix.
    const std::string prefix = key + '\\';
    const auto below = m_keys.lower_bound(prefix);
    return below != m_keys.end() && below->first.compare(0, prefix.size(), prefix) == 0;
}

const RegistryValue* RegistryStore::value(std::string_view keyPath, std::string_view name) const {
    const auto key = m_keys.find(normalisedKeyPath(keyPath));
    if (key == m_keys.end())
        return nullptr;
    // Names were stored lower-cased, so the lookup lower-cases too.
    const auto found = key->second.find(lowerAscii(name));
    return found == key->second.end() ? nullptr : &found->second;
}

}  // namespace platform
