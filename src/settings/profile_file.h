#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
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
// - A value that starts and ends with the same quote (' or ") is read without the two quotes.
// - Every value is read whole and every key of a section is listed. Windows cuts values at
//   2,047 characters and a section's key list at 16,384 bytes, losing what lies beyond; the
//   limits are kept here only to tell where a file goes beyond what Windows would read.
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
// cannot be read (a folder, no permission, larger than kMaxFileBytes) reads as empty and
// refuses every write, so that content nobody could read is never overwritten.
//
// Costs: reading holds the file's bytes once, plus about 30 bytes a line; lines are kept as
// views of those bytes. Looking up a key and writing one (updated or new) take constant time
// on average, so writing n keys is linear, and the file is written once, at flush().
class ProfileFile {
public:
    // What Windows' profile functions read of a value and of a section's key list.
    static constexpr std::size_t kWindowsMaxValueLength = 2047;
    static constexpr std::size_t kWindowsKeyListBytes = 16384;
    // The largest file read; a larger one is damaged or no settings file (a sparse file of
    // hundreds of gigabytes would exhaust memory).
    static constexpr std::int64_t kMaxFileBytes = std::int64_t(256) << 20;

    // How many of `names`, from the first, Windows lists whole within its key-list limit.
    static std::size_t WindowsKeyListCount(const std::vector<std::string>& names);

    enum class FileState { Missing, Read, Unreadable, TooLarge };

    explicit ProfileFile(std::string fileName);
    // Lines point into the object's own buffers.
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    const std::string& fileName() const { return m_fileName; }

    // How the file was found when last read, and its size in bytes (also when too large).
    FileState fileState() const;
    std::int64_t fileSize() const;

    // The value of a key, unquoted and whole; nothing when the section or key is missing.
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
    // The names of all the section's keys, as stored and in file order.
    std::vector<std::string> readSectionKeys(std::string_view section) const;
    // The same names, each with its value as readValue gives it (of duplicates, the first
    // one's), in one look at the file on disk instead of one a key.
    struct KeyValue {
        std::string name;
        std::string value;
    };
    std::vector<KeyValue> readSectionValues(std::string_view section) const;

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
    static constexpr std::uint32_t kNoLine = UINT32_MAX;
    // One line of the file, with its ending ("\r\n", "\n", or none for a last line without
    // one), in m_text or in m_written. Lines are chained in file order from m_lines[0], an
    // empty head, so that a line goes in anywhere without moving the others.
    struct Line {
        const char* data = nullptr;
        std::uint32_t size = 0;
        std::uint32_t next = kNoLine;
    };
    struct KeySlot {
        std::uint32_t line = kNoLine;  // kNoLine: empty slot
        std::uint32_t hash = 0;
    };
    struct Section {
        std::uint32_t header = 0;                // line of the first "[name]"
        std::uint32_t lastKey = kNoLine;         // last key line, kNoLine if none
        std::vector<std::uint32_t> keyLines;     // in file order, duplicates included
        std::vector<KeySlot> keys;               // open addressing: folded name -> first line
        std::uint32_t keyCount = 0;
    };

    void refresh() const;
    void load() const;
    void buildIndex() const;
    const Section* findSection(std::string_view section) const;
    std::optional<std::uint32_t> findKey(std::string_view section, std::string_view key) const;
    std::uint32_t keyLine(const Section& section, std::string_view key) const;
    std::string valueOf(std::uint32_t line) const;
    void addKey(Section& section, std::uint32_t line) const;
    std::string_view lineText(std::uint32_t line) const;
    std::uint32_t addLine(std::string text, std::uint32_t after);
    void setLineText(std::uint32_t line, std::string text);
    std::string joinedLines() const;

    std::string m_fileName;
    mutable bool m_loaded = false;
    mutable FileState m_state = FileState::Missing;
    mutable std::int64_t m_size = 0;
    mutable platform::FileStamp m_stamp;
    mutable ProfileEncoding m_encoding = ProfileEncoding::Bytes;
    mutable std::string_view m_newline = "\n";
    mutable std::string m_text;                // the file as read
    // Texts of lines written since the file was read; never moved, and kept until it is read
    // again (a key written over and over keeps each of its texts till then).
    mutable std::deque<std::string> m_written;
    mutable std::vector<Line> m_lines;
    mutable std::uint32_t m_lastLine = 0;
    mutable std::unordered_map<std::string, Section> m_sections;  // by folded name
    bool m_dirty = false;
};

}  // namespace settings
