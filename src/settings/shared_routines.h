#pragma once

#include <string>
#include <string_view>

#include "settings/saver_setting.h"

namespace settings {

// Empties `list`, then appends the name (without folder) of every file of `folder` that
// matches `mask` ("*.jpg"), in the order the file system returns them. Subfolders, "." and
// ".." are skipped; hidden files are taken. '*' and '?' are the wildcards; letters match
// without regard to case, as file masks do on Windows. The folder may lack its final
// separator.
void ListFiles(std::string_view folder, std::string_view mask, StringList& list);

// True when `name` matches the file mask `mask` (see ListFiles).
bool MatchesMask(std::string_view name, std::string_view mask);

// The 1-based position of `needle` in `text` with the letters A..Z of both folded to lower
// case; 0 when absent (and for an empty needle).
int PosNoCase(std::string_view needle, std::string_view text);

// `text` without every character that occurs in `set` (compared as they are).
std::string StripChars(std::string_view text, std::string_view set);

// The file-name part of `path` (after its last '\', '/' or ':') cut before the first
// occurrence of its extension's text (from its last '.' on, compared as it is): "pic.scr.scr"
// gives "pic", "readme" stays "readme".
std::string NameWithoutExt(std::string_view path);
// The saver's name from the native path it was started under: the whole name of the program
// or link (after the last '/' only, so "bin/my:saver" is "my:saver"), less a final ".scr" in
// any case, which a saver brought from Windows still carries. "Trip.2024" and "Mr. Smith"
// stay whole; "Old.SCR" is "Old". The program, the doctor and the maker all name the settings
// file after it.
std::string SaverNameOf(std::string_view programPath);

}  // namespace settings
