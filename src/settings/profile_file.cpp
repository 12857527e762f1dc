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

}  // namespace

ProfileFile::ProfileFile(std::string fileName) : m_fileName(std::move(fileName)) {}

void ProfileFile::refresh() const {
    if (m_dirty)
        return;
    if (m_loaded && platform::fileStamp(m_fileName) == m_stamp)
        return;
    load();
}

void ProfileFile::load() const {
    platform::FileContents file = platform::readWholeFile(m_fileName);
    m_loaded = true;
    m_unreadable = file.status == platform::FileContents::Status::Unreadable;
    m_stamp = file.status == platform::FileContents::Status::Read ? file.stamp
                                                                  : platform::fileStamp(m_fileName);
    m_encoding = ProfileEncoding::Bytes;
    m_newline = kLf;
    m_lines.clear();

    const std::optional<DecodedProfile> decoded = DecodeProfile(file.bytes);
    if (!decoded) {
        m_unreadable = true;
        buildIndex();
        return;
    }
    m_encoding = decoded->encoding;
    const std::string_view bytes = decoded->text;
    bool endingSeen = false;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t newline = bytes.find('\n', pos);
        if (newline == std::string_view::npos) {
            m_lines.push_back({std::string(bytes.substr(pos)), {}});
            break;
        }
        const bool crlf = newline > pos && bytes[newline - 1] == '\r';
        const std::size_t textEnd = crlf ? newline - 1 : newline;
        m_lines.push_back({std::string(bytes.substr(pos, textEnd - pos)), crlf ? kCrLf : kLf});
        if (!endingSeen) {
            m_newline = m_lines.back().ending;
            endingSeen = true;
        }
        pos = newline + 1;
    }
    buildIndex();
}

void ProfileFile::buildIndex() const {
    m_sections.clear();
    Section* current = nullptr;  // null outside a section, and inside a duplicate one
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const std::string_view text = m_lines[i].text;
        const LineShape shape = shapeOf(text);
        if (shape.kind == LineShape::Kind::Section) {
            auto [it, added] = m_sections.try_emplace(platform::lowerAscii(nameOf(text, shape)));
            current = added ? &it->second : nullptr;
            if (current)
                current->header = i;
        } else if (shape.kind == LineShape::Kind::Key && current) {
            const std::string_view name = nameOf(text, shape);
            if (name.empty())
                continue;
            current->keyLines.push_back(i);
            current->lastKey = i;
            current->keys.try_emplace(platform::lowerAscii(name), i);
        }
    }
}

const ProfileFile::Section* ProfileFile::findSection(std::string_view section) const {
    refresh();
    const auto found = m_sections.find(platform::lowerAscii(section));
    return found == m_sections.end() ? nullptr : &found->second;
}

std::optional<std::size_t> ProfileFile::findKey(std::string_view section,
                                                std::string_view key) const {
    const Section* found = findSection(section);
    if (!found)
        return std::nullopt;
    const auto line = found->keys.find(platform::lowerAscii(key));
    if (line == found->keys.end())
        return std::nullopt;
    return line->second;
}

std::optional<std::string> ProfileFile::readValue(std::string_view section,
                                                  std::string_view key) const {
    const std::optional<std::size_t> line = findKey(section, key);
    if (!line)
        return std::nullopt;
    const std::string_view text = m_lines[*line].text;
    const LineShape shape = shapeOf(text);
    std::string_view value = text.substr(shape.valueBegin, shape.valueEnd - shape.valueBegin);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, kMaxValueLength));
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
    return ParseSettingInteger(*value).value_or(fallback);
}

bool ProfileFile::readBool(std::string_view section, std::string_view key, bool fallback) const {
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

std::vector<std::string> ProfileFile::readSectionKeys(std::string_view section) const {
    std::vector<std::string> names;
    const Section* found = findSection(section);
    if (!found)
        return names;
    // Room for the names and their zero bytes; the last byte ends the list.
    const std::size_t room = kKeyListBytes - 1;
    std::size_t used = 0;
    for (std::size_t line : found->keyLines) {
        const std::string_view text = m_lines[line].text;
        const std::string_view name = nameOf(text, shapeOf(text));
        if (used + name.size() + 1 <= room) {
            names.emplace_back(name);
            used += name.size() + 1;
            continue;
        }
        if (room - used > 1)
            names.emplace_back(name.substr(0, room - used - 1));
        break;
    }
    return names;
}

std::string ProfileFile::joinedLines() const {
    std::string text;
    for (const Line& line : m_lines) {
        text += line.text;
        text += line.ending;
    }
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

void ProfileFile::appendLine(std::string text) {
    if (!m_lines.empty() && m_lines.back().ending.empty())
        m_lines.back().ending = m_newline;
    m_lines.push_back({std::move(text), m_newline});
}

bool ProfileFile::writeString(std::string_view section, std::string_view key,
                              std::string_view value) {
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value))
        return false;
    const LineShape keyShape = shapeOf(key);
    if (keyShape.kind != LineShape::Kind::Key || keyShape.equals != std::string_view::npos) {
        return false;
    }
    refresh();
    if (m_unreadable)
        return false;
    if (!ProfileCanHold(m_encoding, section) || !ProfileCanHold(m_encoding, key) ||
        !ProfileCanHold(m_encoding, value)) {
        return false;
    }

    const auto sectionIt = m_sections.find(platform::lowerAscii(section));
    if (sectionIt == m_sections.end()) {
        if (!m_lines.empty() && shapeOf(m_lines.back().text).kind != LineShape::Kind::Blank) {
            appendLine({});
        }
        appendLine("[" + std::string(section) + "]");
        appendLine(std::string(key) + "=" + std::string(value));
        buildIndex();
    } else if (const auto keyIt = sectionIt->second.keys.find(platform::lowerAscii(key));
               keyIt != sectionIt->second.keys.end()) {
        std::string& text = m_lines[keyIt->second].text;
        const LineShape shape = shapeOf(text);
        if (shape.equals == std::string_view::npos) {
            text = text.substr(0, shape.nameEnd) + "=";
        } else {
            text.resize(shape.valueBegin);
        }
        text += value;
    } else {
        const Section& found = sectionIt->second;
        const std::size_t at = (found.lastKey != SIZE_MAX ? found.lastKey : found.header) + 1;
        if (at == m_lines.size() && m_lines.back().ending.empty()) {
            m_lines.back().ending = m_newline;
        }
        m_lines.insert(m_lines.begin() + std::ptrdiff_t(at),
                       Line{std::string(key) + "=" + std::string(value), m_newline});
        buildIndex();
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

bool ProfileFile::flush() {
    if (!m_dirty)
        return true;
    const std::optional<std::string> contents = EncodeProfile(m_encoding, joinedLines());
    if (!contents || !platform::replaceFile(m_fileName, *contents))
        return false;
    m_dirty = false;
    m_unreadable = false;
    m_stamp = platform::fileStamp(m_fileName);
    return true;
}

}  // namespace settings
