/*
 * Turns one file name into the key a saver's list section can hold, rejecting names that could not
 * be read back as the same file. Each candidate is checked by escaping it and unescaping it again
 * and comparing the result with the original. A name is made into a full path when it holds '\' or
 * ':'. It is prefixed with "./" when its first character would be read as something else, or when
 * its case-folded key is already in takenKeys. Each key returned is added to takenKeys, so the
 * order of calls decides which of several clashing names keeps the bare form.
 */
#include "list_entry.h"

#include "platform/ascii_case.h"

namespace maker {
namespace {

bool isBlank(char c) {
    // Ctrl-Z (0x1A) counts as a blank here, along with the usual white space characters.
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}

// The text as a key: every '=' written "**".
std::string escaped(std::string_view text) {
    std::string key;
    for (char c : text) key += c == '=' ? std::string("**") : std::string(1, c);
    return key;
}

// The key as the entry rules read it back: every "**" an '='.
std::string unescaped(std::string_view key) {
    std::string text;
    // The search always restarts from the front of what is left, so "***" reads as '=' followed by
    // '*'.
    for (std::size_t at = key.find("**"); at != std::string_view::npos; at = key.find("**")) {
        text += key.substr(0, at);
        text += '=';
        key.remove_prefix(at + 2);
    }
    return text += key;
}

}  // namespace

ListEntry ListEntryFor(std::string_view folder, std::string_view name,
                       std::unordered_set<std::string>& takenKeys) {
    if (name.find_first_of("\r\n") != std::string_view::npos)
        return {{}, "its name holds a line break, which no line of a settings file can"};
    if (name.empty() || isBlank(name.back()))
        return {{}, "its name ends with a blank, which a settings file cuts off"};
    if (name.back() == '\\')
        return {{}, "its name ends with '\\', which an entry reads as a folder"};
    // For example, "a*=b" escapes to "a***b", which reads back as "a=*b", so the name is refused.
    // "a**b" escapes to itself and reads back as "a=b", so it is refused too.
    if (unescaped(escaped(name)) != name) {
        return {{}, "its name holds \"**\" or a '*' next to '=', which an entry reads back as "
                    "'=' (a settings file writes '=' as \"**\")"};
    }
    ListEntry entry;
    std::string text(name);
    if (name.find_first_of("\\:") != std::string_view::npos) {
        text = std::string(folder) + text;
        // The folder's own name can spoil the round trip too, so the test is repeated on the full
        // path.
        if (unescaped(escaped(text)) != text || text.find_first_of("\r\n") != std::string::npos)
            return {{}, "a '\\' or ':' in its name needs the full path, which the folder's "
                        "own name spoils"};
        entry.reason = "listed by its full path (a '\\' or ':' in the name cuts a name-only "
                       "entry short): found only while the folder stays where it is";
    } else if (isBlank(name.front()) || name.front() == ';' || name.front() == '[' ||
               name.starts_with("(Resource) ")) {
        text = "./" + text;
    }
    entry.key = escaped(text);
    // Another spelling of the same path: "./a.jpg", "/./pics/a.jpg".
    const bool full = entry.key.front() == '/';
    // Keys are compared in lower case, so "A.jpg" already taken makes "a.jpg" take "./a.jpg".
    while (!takenKeys.insert(platform::lowerAscii(entry.key)).second) {
        entry.key = full ? "/." + entry.key : "./" + entry.key;
    }
    return entry;
}

}  // namespace maker
