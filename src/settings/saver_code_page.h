#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace settings {

class ProfileFile;

// The code page of the saver's 8-bit text: its settings file, its titles and captions, its list
// entries. SaverSetting keeps text as the file holds it, so that the dialog writes it back in
// the same code page; it becomes UTF-8 where it is shown or names a file on disk.
extern int SaverCodePage;

// The setting that names the code page when the file's text cannot tell it: [Set] CodePage,
// a number ("1251") or a charset name ("Shift_JIS").
inline constexpr std::string_view kCodePageSection = "Set";
inline constexpr std::string_view kCodePageKey = "CodePage";

// The code page of a settings file, and in plain words why (for reports):
// 1. the setting above, when it names a code page;
// 2. UTF-8 when the file is UTF-16 or its whole text is valid UTF-8;
// 3. the code page a text-encoding detector reads the text in, when the text is valid in it;
// 4. 1252 otherwise.
struct CodePageChoice {
    int codePage = 0;
    std::string rule;
};
CodePageChoice ChooseCodePage(const ProfileFile& file);

// Text of the settings file as UTF-8, for showing; bytes that are not valid in the code page
// stay as they are (the text renderer then reads them as 1252).
std::string SaverTextToUtf8(std::string_view text);
// UTF-8 text in the saver's code page; nothing when the code page lacks a character of it.
std::optional<std::string> SaverTextFromUtf8(std::string_view utf8);
// A name from the disk, for showing: UTF-8 when it is, else read in the saver's code page.
std::string FileNameText(std::string_view name);

// The value of the key `name` (a picture's file name, on disk in UTF-8) in a per-picture
// section such as "captions": the key as the name stands, else as the name reads in the
// saver's code page. Nothing when neither is there.
std::optional<std::string> ReadPictureValue(const ProfileFile& file, std::string_view section,
                                            std::string_view name);

// The native file that a path of the settings file names: the path's bytes when such a file
// exists, else its text in UTF-8 when that file exists, else the bytes.
std::string NativeFileName(std::string_view path);

}  // namespace settings
