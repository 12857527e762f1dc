// Any bytes as a settings file, read, written and read again:
// - writing one key changes one line or adds a key (in a new section, if need be); every other line
//   of the file, unknown ones included, stays as it was;
// - every value reads back as before, the written one as written;
// - writing every value back as it was read leaves every value as it reads.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_file.h"
#include "platform/ascii_case.h"
#include "platform/file_system.h"
#include "settings/profile_file.h"

namespace {

using settings::ProfileFile;

std::string fileText(const std::string& path) {
    return platform::readWholeFile(path).bytes;
}

// The file's lines without their endings ("\r\n" or "\n"). A last line without an ending
// counts as the same line with one: the writer ends it before adding lines after it, and a
// last line "x\r" then becomes "x\r\r\n". Carriage returns at the end are blanks to the
// reader and are left out.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    if (text.starts_with("\xef\xbb\xbf"))
        text.remove_prefix(3);  // the byte-order mark, which the writer keeps
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

// The section names a reader could see: the text between the first '[' and the last ']' of
// lines that start with '[' once blanks are cut; and the usual ones.
std::vector<std::string> sectionsOf(const std::vector<std::string>& lines) {
    std::vector<std::string> sections = {"Set",      "Caption", "Pictures", "Music",
                                         "captions", "effects", ""};
    for (const std::string& line : lines) {
        const std::size_t open = line.find_first_not_of(" \t\r\v\f\x1a");
        const std::size_t close = line.rfind(']');
        if (open != std::string::npos && line[open] == '[' && close != std::string::npos &&
            close > open && sections.size() < 40)
            sections.push_back(line.substr(open + 1, close - open - 1));
    }
    return sections;
}

struct Entry {
    std::string section, key;
    std::optional<std::string> value;
};

std::vector<Entry> everyValue(const ProfileFile& file, const std::vector<std::string>& sections) {
    std::vector<Entry> entries;
    for (const std::string& section : sections) {
        for (const std::string& key : file.readSectionKeys(section)) {
            if (entries.size() < 400)
                entries.push_back({section, key, file.readValue(section, key)});
        }
    }
    return entries;
}

// New is old with one line replaced, or with lines put in at one place: a key, or a new
// section (a blank line, its header and the key).
bool oneChange(const std::vector<std::string>& old, const std::vector<std::string>& now) {
    std::size_t head = 0;
    while (head < old.size() && head < now.size() && old[head] == now[head])
        ++head;
    std::size_t tail = 0;
    while (tail < old.size() - head && tail < now.size() - head &&
           old[old.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const std::size_t removed = old.size() - head - tail, added = now.size() - head - tail;
    return (removed == 1 && added == 1) || (removed == 0 && added >= 1 && added <= 3) ||
           (removed == 0 && added == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = writeFuzzFile("saver.002", data, size);
    const std::string original = fileText(path);
    const std::vector<std::string> oldLines = linesOf(original);
    const std::vector<std::string> sections = sectionsOf(oldLines);
    const std::vector<Entry> before = everyValue(ProfileFile(path), sections);

    // One key written: an existing key of the file when there is one, else a new one.
    Entry written{"Set", "ImageInterval", "42"};
    if (!before.empty() && size % 2) {
        written.section = before[size % before.size()].section;
        written.key = before[size % before.size()].key;
    }
    {
        ProfileFile file(path);
        const bool accepted = file.writeString(written.section, written.key, *written.value);
        if (!file.flush())
            std::abort();
        const std::string now = fileText(path);
        if (!accepted && now != original)
            std::abort();
        if (!oneChange(oldLines, linesOf(now)))
            std::abort();
        const ProfileFile again(path);
        for (const Entry& e : before) {
            const bool isWritten = accepted && platform::equalsNoCase(e.key, written.key) &&
                                   platform::equalsNoCase(e.section, written.section);
            if (!isWritten && again.readValue(e.section, e.key) != e.value)
                std::abort();
        }
        if (accepted && again.readValue(written.section, written.key) != written.value)
            std::abort();
    }

    // Every value written back as it reads: nothing reads differently. (Values are written as
    // they stand, so a value that starts and ends with the same quote loses the quotes when
    // read again, and one that starts or ends with a blank (read from inside quotes) loses
    // the blank: those are left out.)
    const std::vector<Entry> middle = everyValue(ProfileFile(path), sections);
    {
        ProfileFile file(path);
        for (const Entry& e : middle) {
            const std::string& v = e.value.value_or("");
            const bool quoted =
                v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
            const auto blank = [](char c) {
                return std::string_view(" \t\r\n\v\f\x1a").find(c) != std::string_view::npos;
            };
            const bool padded = !v.empty() && (blank(v.front()) || blank(v.back()));
            if (e.value && !quoted && !padded)
                file.writeString(e.section, e.key, v);
        }
        if (!file.flush())
            std::abort();
    }
    const ProfileFile last(path);
    for (const Entry& e : middle) {
        if (last.readValue(e.section, e.key) != e.value)
            std::abort();
    }
    return 0;
}
