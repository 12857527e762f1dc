#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace maker {

// How a saver's list section names one file of the saver's folder, so that the entry rules
// (see settings::ResolveMediaEntry) bring it back to that very file.
struct ListEntry {
    std::string key;     // the key to write; empty when no entry can name the file
    std::string reason;  // why not, or what holds for the form taken (empty for a bare name)
};

// The entry for the file `name` of the absolute folder `folder` (ending with '/'):
// - the name itself, every '=' written "**";
// - "./" + the name where the name alone would read back as something else: it starts with a
//   blank, ';' or '[' (cut, or a comment or section line), or with "(Resource) " (a resource
//   entry), or its key is taken already without regard to case (a second "a.jpg" beside
//   "A.jpg" would only update the first); "./" is repeated until the key is free ("/." before
//   a full path);
// - the full path where a '\' or ':' in the name would cut it short (the name part of an
//   entry starts after either); it holds only while the folder stays where it is;
// - nothing for a name holding a line break, ending in a blank (cut off), holding "**" or a
//   '*' next to '=' (read back as another '='), or ending in '\' (read as a folder).
// `takenKeys` holds the keys written so far, folded to lower case; the key taken is added.
ListEntry ListEntryFor(std::string_view folder, std::string_view name,
                       std::unordered_set<std::string>& takenKeys);

}  // namespace maker
