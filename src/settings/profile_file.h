#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"
#include "settings/profile_encoding.h"

namespace settings {

// An initialisation file read and written with the rules of the Windows private-profile
// functions, which the settings files written on Windows rely on:
//
// - Every line is trimmed of blanks (space, tab, CR, LF, VT, FF and ^Z).
// - "[name]" opens a section; the name runs from the first '[' to the last ']' of the line.
//   A line starting with '[' without any ']' is an ordinary key line.
// - ';' as the first non-blank character makes a comment. There are no inline comments and
//   '#' is no comment.
// - A key line is "name=value": the name is the text before the first '=' (trailing blanks
//   cut), the value the text after it (leading blanks cut). A line without '=' is a key with
//   an empty value. Lines before the first section belong to no section.
// - Section and key names match without regard to case (letters A..Z). Of duplicate sections
//   only the first counts; of duplicate keys the first wins, and a write updates it.
// - A value that starts and ends with the same quote (' or ") is read without the two quotes;
//   a value read back is cut to 2,047 characters.
// - The list of a section's key names holds at most 16,384 bytes, counting a zero byte after
//   each name and one after the list; the last name that only partly fits comes back cut.
//
// Writing keeps every line the writer does not touch as it is, with its own line ending: an
// updated key keeps its line and the text before its value; a new key goes after the last key
// of its section; a new section goes at the end of the file. New lines take the ending of the
// file's first line (LF for a new file). A UTF-8 byte-order mark is skipped when reading and
// kept when writing. A UTF-16LE file (with its byte-order mark) is read as UTF-8 lines and
// written back in UTF-16LE; text that is no valid UTF-8 is refused for it, so that a file never
// holds two encodings (see profile_encoding.h).
//
// The file is read when first needed and again whenever it changed on disk, unless writes are
// pending. Writes stay in memory until flush(), which replaces the file in one step, so the
// file on disk is always either the old one or the new one, complete. A file that exists but
// cannot be read (a folder, no permission) reads as empty and refuses every write, so that
// content nobody could read is never overwritten.
class ProfileFile {
public:
    static constexpr std::size_t kMaxValueLength = 2047;
    static constexpr std::size_t kKeyListBytes = 16384;

    explicit ProfileFile(std::string fileName);

    const std::string& fileName() const { return m_fileName; }

    // The value of a key, unquoted and cut; nothing when the section or key is missing.
    std::optional<std::string> readValue(std::string_view section, std::string_view key) const;
    bool valueExists(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback) const;
    // An integer in one of the accepted forms (ParseSettingInteger), else the fallback.
    std::int32_t readInteger(std::string_view section, std::string_view key,
                             std::int32_t fallback) const;
    // An integer, non-zero being true; a missing key or a value that is no integer gives the
    // fallback.
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;
    // The names of the section's keys, as stored and in file order, within the byte limit.
    std::vector<std::string> readSectionKeys(std::string_view section) const;

    // False (and nothing changed) when the file cannot be read, or when a name or value would
    // break the line structure (a line break anywhere, '=' in the key, a key that is empty or
    // would read back as a section or comment).
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInteger(std::string_view section, std::string_view key, std::int32_t value);
    bool writeBool(std::string_view section, std::string_view key, bool value);
    // Writes the pending changes; true when there were none or the file was replaced.
    bool flush();

    // The file's text as the lines hold it (UTF-8 for a UTF-16LE file), and how it is stored.
    std::string text() const;
    ProfileEncoding encoding() const;

private:
    struct Line {
        std::string text;         // without its line ending
        std::string_view ending;  // "\r\n", "\n", or "" for a last line without one
    };
    struct Section {
        std::size_t header = 0;                             // line of the first "[name]"
        std::size_t lastKey = SIZE_MAX;                     // last key line, SIZE_MAX if none
        std::vector<std::size_t> keyLines;                  // in file order, duplicates included
        std::unordered_map<std::string, std::size_t> keys;  // folded name -> first line
    };

    void refresh() const;
    void load() const;
    void buildIndex() const;
    const Section* findSection(std::string_view section) const;
    std::optional<std::size_t> findKey(std::string_view section, std::string_view key) const;
    void appendLine(std::string text);
    std::string joinedLines() const;

    std::string m_fileName;
    mutable bool m_loaded = false;
    mutable bool m_unreadable = false;
    mutable platform::FileStamp m_stamp;
    mutable ProfileEncoding m_encoding = ProfileEncoding::Bytes;
    mutable std::string_view m_newline = "\n";
    mutable std::vector<Line> m_lines;
    mutable std::unordered_map<std::string, Section> m_sections;  // by folded name
    bool m_dirty = false;
};

}  // namespace settings
