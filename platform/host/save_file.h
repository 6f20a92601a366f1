// The preference store's file: where its text is read from, kept aside and
// written to. Two kinds: a file on disk (save_file_posix.cpp) and, in the
// browser, the page's localStorage item named by the path (save_file_web.cpp).
// Internal to the preference store.
#pragma once

#include <string>

namespace eng::save_file {

enum class ReadResult {
  Missing,       // nothing there yet: the first write creates it
  Read,          // `text` holds what is there
  SetupProblem,  // the path cannot hold a save; `problem` names it and says why
};

// A save holds a handful of numbers; anything bigger is not one of ours.
inline constexpr long long MAX_SAVE_BYTES = 1 << 20;

// Reads the save at `path`. Only a regular file is opened (a pipe, a device
// or a folder is a setup problem and is never opened), and only one the game
// may both read and write: a save that cannot be read, or is read-only, is a
// setup problem too, so it is never replaced behind a person's back.
// `file` is the file the save is written to from then on: the path itself,
// or, when the path is a link, the file the link leads to now (a link that
// leads nowhere is a setup problem: the game makes no file where a link
// points).
ReadResult Read(const std::string& path, std::string& text, std::string& file, std::string& problem);

// True where nothing but the game puts text under a save's name (the
// browser's storage): text there that is not a save is a damaged save, not
// somebody else's file.
bool NameBelongsToTheGame();

// Removes temporary files of writes to `path` that a crash cut short, once
// they are old enough that no running game can still be writing them.
void RemoveStaleTemporaries(const std::string& path);

// Keeps a copy of `text` beside `path` under a name no other file has
// (path + ".corrupt-" + time, then "-1", "-2", ...). False, with `why`, when
// no copy could be made; `asideName` is the copy's name otherwise.
bool KeepAside(const std::string& path, const std::string& text, std::string& asideName, std::string& why);

// Replaces the save `file` (as Read gave it) with `text` so that a crash at
// any moment leaves either the old or the new whole: a temporary file of a
// name no other process uses, synced, renamed over the save, then the folder
// synced. Missing folders are created. Refuses to replace anything but a
// regular file, and never writes through a link: `file` was no link at
// start-up, so one there now was put there since, and may lead anywhere.
// `stopBeforeRename` leaves the temporary file behind, as a crash would (tests).
bool Replace(const std::string& file, const std::string& text, bool stopBeforeRename, std::string& why);

}  // namespace eng::save_file
