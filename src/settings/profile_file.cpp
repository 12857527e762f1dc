/*
 * Reads and edits an INI-style settings file, keeping every untouched line byte for byte. load
 * decodes the file into a linked list of lines that point into the decoded text. buildIndex maps
 * each lower-cased section name to its header, its key lines in order and a hash table of first
 * occurrences. Readers go through refresh, while writers edit or add lines and set m_dirty; flush
 * then joins the lines and writes them back in the file's own encoding.
 */
#include "settings/profile_file.h"

#include <utility>

#include "platform/ascii_case.h"
#include "settings/integer_text.h"
#include "settings/profile_encoding.h"

namespace settings {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLf = "\n";

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1A';
}

// Where the parts of one line lie, as offsets into its text.
struct LineShape {
    enum class Kind { Blank, Comment, Section, Key };
    Kind kind = Kind::Blank;
    std::size_t nameBegin = 0;
    std::size_t nameEnd = 0;
    std::size_t equals = std::string_view::npos;  // the first '=' of a key line
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
};

// Trims blanks from both ends, then classifies the line by its first remaining character. For "
// Speed = 5 \r\n" the name is "Speed" and the value "5". A line starting with '[' but holding no
// ']' falls through and becomes a key whose name includes the bracket.
LineShape shapeOf(std::string_view text) {
    LineShape shape;
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    if (begin == end)
        return shape;
    if (text[begin] == ';') {
        shape.kind = LineShape::Kind::Comment;
        return shape;
    }
    if (text[begin] == '[') {
        // The last ']' closes the name, so "[a]b]" names section "a]b". Blanks inside the brackets
        // are kept.
        const std::size_t close = text.substr(0, end).rfind(']');
        if (close != std::string_view::npos) {
            shape.kind = LineShape::Kind::Section;
            shape.nameBegin = begin + 1;
            shape.nameEnd = close;
            return shape;
        }
    }
    shape.kind = LineShape::Kind::Key;
    shape.nameBegin = begin;
    const std::size_t equals = text.substr(0, end).find('=', begin);
    // A key with no '=' gets an empty value at its end, and equals stays npos so writeString knows
    // to add one.
    if (equals == std::string_view::npos) {
        shape.nameEnd = end;
        shape.valueBegin = shape.valueEnd = end;
        return shape;
    }
    shape.equals = equals;
    shape.nameEnd = equals;
    while (shape.nameEnd > begin && isBlank(text[shape.nameEnd - 1]))
        --shape.nameEnd;
    shape.valueBegin = equals + 1;
    while (shape.valueBegin < end && isBlank(text[shape.valueBegin]))
        ++shape.valueBegin;
    shape.valueEnd = end;
    return shape;
}

std::string_view nameOf(std::string_view text, const LineShape& shape) {
    return text.substr(shape.nameBegin, shape.nameEnd - shape.nameBegin);
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The line ending a line's text ends with.
std::string_view endingOf(std::string_view text) {
    if (text.ends_with(kCrLf))
        return kCrLf;
    if (text.ends_with(kLf))
        return kLf;
    return {};
}

// FNV-1a over the name folded as the profile rules compare it.
std::uint32_t foldedHash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (char c : name) {
        hash ^= static_cast<unsigned char>(platform::toLowerAscii(c));
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

ProfileFile::ProfileFile(std::string fileName) : m_fileName(std::move(fileName)) {}

// Counts how many names, from the front, fit a key list of kWindowsKeyListBytes bytes. Each name
// takes its length plus a zero byte, and one byte is kept for the list's end, so a two-character
// name costs three bytes. The first name that does not fit ends the count, even if shorter ones
// follow.
std::size_t ProfileFile::WindowsKeyListCount(const std::vector<std::string>& names) {
    // Room for the names and their zero bytes; the last byte ends the list.
    const std::size_t room = kWindowsKeyListBytes - 1;
    std::size_t used = 0;
    std::size_t count = 0;
    for (const std::string& name : names) {
        if (used + name.size() + 1 > room)
            break;
        used += name.size() + 1;
        ++count;
    }
    return count;
}

ProfileFile::FileState ProfileFile::fileState() const {
    refresh();
    return m_state;
}

std::int64_t ProfileFile::fileSize() const {
    refresh();
    return m_size;
}

// While edits are pending nothing is reloaded, so flush writes these lines whatever the disk holds
// by then. Otherwise a loaded file is reread only when its stamp differs.
void ProfileFile::refresh() const {
    if (m_dirty)
        return;
    if (m_loaded && platform::fileStamp(m_fileName) == m_stamp)
        return;
    load();
}

void ProfileFile::load() const {
    using Status = platform::BoundedFileContents::Status;
    platform::BoundedFileContents file =
        platform::readRegularFile(m_fileName, std::size_t(kMaxFileBytes));
    // This is set before the status is looked at, so a missing or unreadable file also counts as
    // loaded and is not reread until its stamp changes.
    m_loaded = true;
    switch (file.status) {
        case Status::Read: m_state = FileState::Read; break;
        case Status::Missing: m_state = FileState::Missing; break;
        case Status::TooLarge: m_state = FileState::TooLarge; break;
        default: m_state = FileState::Unreadable; break;
    }
    m_size = file.size;
    m_stamp = file.status == Status::Read ? file.stamp : platform::fileStamp(m_fileName);
    m_encoding = ProfileEncoding::Bytes;
    m_newline = kLf;
    m_written.clear();
    m_lines.assign(1, Line{});
    m_lastLine = 0;
    m_text.clear();

    std::optional<DecodedProfile> decoded = DecodeProfile(file.bytes);
    if (!decoded) {
        // A UTF-16 file that cannot be decoded reads as empty and becomes Unreadable. writeString
        // refuses that state, so such a file is never rewritten.
        if (m_state == FileState::Read)
            m_state = FileState::Unreadable;
        buildIndex();
        return;
    }
    m_encoding = decoded->encoding;
    m_text = std::move(decoded->text);
    const std::string_view bytes = m_text;
    bool endingSeen = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        m_lines.back().next = std::uint32_t(m_lines.size());
        // Each line keeps its own ending and points into m_text, so m_text must stay unchanged
        // while these lines are in use.
        m_lines.push_back({bytes.data() + pos, std::uint32_t(end - pos), kNoLine});
        // The first line break found fixes m_newline for added lines. A file whose first line ends
        // in CRLF gets CRLF lines; a file with no break at all gets LF.
        if (!endingSeen && bytes[end - 1] == '\n') {
            m_newline = endingOf(bytes.substr(pos, end - pos));
            endingSeen = true;
        }
        pos = end;
    }
    m_lastLine = std::uint32_t(m_lines.size() - 1);
    buildIndex();
}

std::string_view ProfileFile::lineText(std::uint32_t line) const {
    return {m_lines[line].data, m_lines[line].size};
}

void ProfileFile::buildIndex() const {
    m_sections.clear();
    Section* current = nullptr;  // null outside a section, and inside a duplicate one
    for (std::uint32_t i = m_lines[0].next; i != kNoLine; i = m_lines[i].next) {
        const std::string_view text = lineText(i);
        const LineShape shape = shapeOf(text);
        if (shape.kind == LineShape::Kind::Section) {
            auto [it, added] = m_sections.try_emplace(platform::lowerAscii(nameOf(text, shape)));
            // Only the first section of a given name is indexed. Keys under a later duplicate
            // header, or before any header, are never found.
            current = added ? &it->second : nullptr;
            if (current)
                current->header = i;
        } else if (shape.kind == LineShape::Kind::Key && current) {
            // A line such as "=x" has an empty name and is left out.
            if (shape.nameEnd == shape.nameBegin)
                continue;
            addKey(*current, i);
        }
    }
}

// The first line of `section` holding `key`, or kNoLine.
std::uint32_t ProfileFile::keyLine(const Section& section, std::string_view key) const {
    if (section.keys.empty())
        return kNoLine;
    const std::uint32_t hash = foldedHash(key);
    const std::size_t mask = section.keys.size() - 1;
    // Linear probing over a power-of-two table, ending at an empty slot. Such a slot always exists
    // because addKey keeps the table at most half full. The hash only screens slots; the name is
    // then compared again without regard to ASCII case.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const KeySlot& entry = section.keys[slot];
        if (entry.line == kNoLine)
            return kNoLine;
        if (entry.hash == hash) {
            const std::string_view text = lineText(entry.line);
            if (platform::equalsNoCase(nameOf(text, shapeOf(text)), key))
                return entry.line;
        }
    }
}

// Adds the key line `line` as the section's last key; a name seen before keeps its first line.
void ProfileFile::addKey(Section& section, std::uint32_t line) const {
    // Every key line goes into keyLines, duplicates included, but only a name's first line enters
    // the hash table. Lookups therefore see the first line, while listings see all of them.
    section.keyLines.push_back(line);
    section.lastKey = line;
    const std::string_view text = lineText(line);
    const std::string_view name = nameOf(text, shapeOf(text));
    if (keyLine(section, name) != kNoLine)
        return;
    // At most half full, so that probes stay short.
    if ((std::size_t(section.keyCount) + 1) * 2 > section.keys.size()) {
        // The table starts at 16 slots and doubles, reinserting old entries by their stored
        // hashes. With 8 keys in 16 slots, a ninth gives 18 > 16, so the table becomes 32.
        std::vector<KeySlot> old(std::max<std::size_t>(16, section.keys.size() * 2));
        old.swap(section.keys);
        const std::size_t mask = section.keys.size() - 1;
        for (const KeySlot& entry : old) {
            if (entry.line == kNoLine)
                continue;
            std::size_t slot = entry.hash & mask;
            while (section.keys[slot].line != kNoLine)
                slot = (slot + 1) & mask;
            section.keys[slot] = entry;
        }
    }
    const std::uint32_t hash = foldedHash(name);
    const std::size_t mask = section.keys.size() - 1;
    std::size_t slot = hash & mask;
    while (section.keys[slot].line != kNoLine)
        slot = (slot + 1) & mask;
    section.keys[slot] = {line, hash};
    ++section.keyCount;
}

const ProfileFile::Section* ProfileFile::findSection(std::string_view section) const {
    refresh();
    // Section names are stored lower-cased, so lookup ignores case for ASCII letters only.
    const auto found = m_sections.find(platform::lowerAscii(section));
    return found == m_sections.end() ? nullptr : &found->second;
}

std::optional<std::uint32_t> ProfileFile::findKey(std::string_view section,
                                                  std::string_view key) const {
    const Section* found = findSection(section);
    if (!found)
        return std::nullopt;
    const std::uint32_t line = keyLine(*found, key);
    if (line == kNoLine)
        return std::nullopt;
    return line;
}

std::optional<std::string> ProfileFile::readValue(std::string_view section,
                                                  std::string_view key) const {
    const std::optional<std::uint32_t> line = findKey(section, key);
    if (!line)
        return std::nullopt;
    return valueOf(*line);
}

std::string ProfileFile::valueOf(std::uint32_t line) const {
    const std::string_view text = lineText(line);
    const LineShape shape = shapeOf(text);
    // One pair of matching quotes around the value is removed: 'abc' reads as abc, while "abc'
    // stays as written.
    std::string_view value = text.substr(shape.valueBegin, shape.valueEnd - shape.valueBegin);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

bool ProfileFile::valueExists(std::string_view section, std::string_view key) const {
    return findKey(section, key).has_value();
}

std::string ProfileFile::readString(std::string_view section, std::string_view key,
                                    std::string_view fallback) const {
    std::optional<std::string> value = readValue(section, key);
    return value ? std::move(*value) : std::string(fallback);
}

std::int32_t ProfileFile::readInteger(std::string_view section, std::string_view key,
                                      std::int32_t fallback) const {
    const std::optional<std::string> value = readValue(section, key);
    if (!value)
        return fallback;
    // Text that is no integer gives the fallback, just as a missing key does.
    return ParseSettingInteger(*value).value_or(fallback);
}

bool ProfileFile::readBool(std::string_view section, std::string_view key, bool fallback) const {
    // Any nonzero integer is true. A value such as "yes" is no integer and so gives the fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

std::vector<std::string> ProfileFile::readSectionKeys(std::string_view section) const {
    std::vector<std::string> names;
    const Section* found = findSection(section);
    if (!found)
        return names;
    names.reserve(found->keyLines.size());
    for (std::uint32_t line : found->keyLines) {
        const std::string_view text = lineText(line);
        names.emplace_back(nameOf(text, shapeOf(text)));
    }
    return names;
}

std::vector<ProfileFile::KeyValue> ProfileFile::readSectionValues(std::string_view section) const {
    std::vector<KeyValue> entries;
    const Section* found = findSection(section);
    if (!found)
        return entries;
    entries.reserve(found->keyLines.size());
    for (std::uint32_t line : found->keyLines) {
        const std::string_view text = lineText(line);
        const std::string_view name = nameOf(text, shapeOf(text));
        // The value comes from the name's first line, so a repeated key lists that first value
        // each time it appears.
        entries.push_back({std::string(name), valueOf(keyLine(*found, name))});
    }
    return entries;
}

void ProfileFile::setLineText(std::uint32_t line, std::string text) {
    // Edited text is kept in m_written, and the line points at that copy. m_written is cleared
    // only by load, which also rebuilds every line.
    const std::string& kept = m_written.emplace_back(std::move(text));
    m_lines[line].data = kept.data();
    m_lines[line].size = std::uint32_t(kept.size());
}

// Puts a new line after the line `after` (0: first in the file). A last line without an ending
// gets one first.
std::uint32_t ProfileFile::addLine(std::string text, std::uint32_t after) {
    const std::string_view previous = lineText(after);
    if (after != 0 && endingOf(previous).empty())
        setLineText(after, std::string(previous) + std::string(m_newline));
    text += m_newline;
    const std::uint32_t line = std::uint32_t(m_lines.size());
    m_lines.push_back({nullptr, 0, m_lines[after].next});
    setLineText(line, std::move(text));
    m_lines[after].next = line;
    if (after == m_lastLine)
        m_lastLine = line;
    return line;
}

bool ProfileFile::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;
    // The key is shaped as a line would be and must read as a key with no '='. That rules out an
    // empty or blank key, one starting with ';' and one in brackets.
    const LineShape keyShape = shapeOf(key);
    if (keyShape.kind != LineShape::Kind::Key || keyShape.equals != std::string_view::npos) {
        return false;
    }
    refresh();
    // A missing file may be created. A file that could not be read or was too large is left alone,
    // since rewriting it would lose what it holds.
    if (m_state == FileState::Unreadable || m_state == FileState::TooLarge)
        return false;
    if (!ProfileCanHold(m_encoding, section) || !ProfileCanHold(m_encoding, key) ||
        !ProfileCanHold(m_encoding, value)) {
        return false;
    }

    const std::string keyLineText = std::string(key) + "=" + std::string(value);
    const auto sectionIt = m_sections.find(platform::lowerAscii(section));
    if (sectionIt == m_sections.end()) {
        // A new section goes at the end of the file, after one blank line unless the file is empty
        // or already ends with a blank line.
        if (m_lastLine != 0 && shapeOf(lineText(m_lastLine)).kind != LineShape::Kind::Blank)
            addLine({}, m_lastLine);
        Section& added = m_sections[platform::lowerAscii(section)];
        added.header = addLine("[" + std::string(section) + "]", m_lastLine);
        addKey(added, addLine(keyLineText, m_lastLine));
    } else if (const std::uint32_t line = keyLine(sectionIt->second, key); line != kNoLine) {
        const std::string_view text = lineText(line);
        const LineShape shape = shapeOf(text);
        // The existing line keeps everything up to the value's start, spacing included, plus its
        // own ending. "Speed = 5\r\n" set to 7 becomes "Speed = 7\r\n", and a key that had no '='
        // gets one after its name.
        std::string updated(text.substr(0, shape.equals == std::string_view::npos
                                               ? shape.nameEnd
                                               : shape.valueBegin));
        if (shape.equals == std::string_view::npos)
            updated += '=';
        updated += value;
        updated += endingOf(text);
        setLineText(line, std::move(updated));
    } else {
        Section& found = sectionIt->second;
        // A new key goes after the section's last key, or right after its header when it has none.
        // Blank lines or comments that follow the keys therefore stay below them.
        addKey(found, addLine(keyLineText, found.lastKey != kNoLine ? found.lastKey : found.header));
    }
    m_dirty = true;
    return true;
}

bool ProfileFile::writeInteger(std::string_view section, std::string_view key, std::int32_t value) {
    return writeString(section, key, std::to_string(value));
}

bool ProfileFile::writeBool(std::string_view section, std::string_view key, bool value) {
    return writeString(section, key, value ? "1" : "0");
}

std::string ProfileFile::joinedLines() const {
    std::size_t size = 0;
    for (std::uint32_t i = m_lines[0].next; i != kNoLine; i = m_lines[i].next)
        size += m_lines[i].size;
    std::string text;
    text.reserve(size);
    for (std::uint32_t i = m_lines[0].next; i != kNoLine; i = m_lines[i].next)
        text += lineText(i);
    return text;
}

std::string ProfileFile::text() const {
    refresh();
    return joinedLines();
}

ProfileEncoding ProfileFile::encoding() const {
    refresh();
    return m_encoding;
}

bool ProfileFile::flush() {
    if (!m_dirty)
        return true;
    const std::optional<std::string> contents = EncodeProfile(m_encoding, joinedLines());
    // If encoding or replacing fails, m_dirty stays set and the edits stay pending, so a later
    // flush can retry.
    if (!contents || !platform::replaceFile(m_fileName, *contents))
        return false;
    m_dirty = false;
    m_state = FileState::Read;
    m_size = std::int64_t(contents->size());
    // The stamp of the file just written is recorded, so the next refresh does not reload it.
    m_stamp = platform::fileStamp(m_fileName);
    return true;
}

}  // namespace settings
