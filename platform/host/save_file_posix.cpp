#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/host/save_file.h"

namespace eng::save_file {

namespace fs = std::filesystem;

namespace {

std::string Reason(int err) { return std::strerror(err); }

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string FolderOf(const std::string& file) {
  fs::path parent = fs::path(file).parent_path();
  return parent.empty() ? "." : parent.string();
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads to the end, or one byte past `limit` (enough to tell it is too big).
bool ReadAll(int fd, std::string& text, long long limit) {
  char buffer[4096];
  text.clear();
  while (static_cast<long long>(text.size()) <= limit) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR)) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

// Makes a rename in `folder` survive a power cut. Some file systems cannot
// sync a folder; the rename has happened either way.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool IsReadOnly(const struct stat& st, const std::string& file) {
  // The write bits count even for a user whom access() would let through
  // (root): a save made read-only on purpose is not to be replaced.
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(file.c_str(), W_OK) != 0;
}

}  // namespace

bool NameBelongsToTheGame() { return false; }

ReadResult Read(const std::string& path, std::string& text, std::string& file, std::string& problem) {
  file = path;
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // A link is followed once, now: the file it leads to is the save.
    char* real = realpath(path.c_str(), nullptr);
    if (!real) {
      problem = path + " is a link that leads to no file (" + Reason(errno) +
                "); the game makes no file where a link points";
      return ReadResult::SetupProblem;
    }
    file = real;
    std::free(real);
  }
  if (stat(file.c_str(), &st) != 0) {
    if (errno == ENOENT) return ReadResult::Missing;
    problem = path + " cannot be reached (" + Reason(errno) + ")";
    return ReadResult::SetupProblem;
  }
  // Looked at before it is opened: opening a pipe waits for a writer, and
  // opening a device may do something.
  if (!S_ISREG(st.st_mode)) {
    problem = path + " is " + KindOf(st.st_mode) + ", not a save file";
    return ReadResult::SetupProblem;
  }
  // Should the path turn into a pipe or a terminal after the look, these
  // flags keep the opening from waiting or taking the terminal over.
  int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    problem = path + " cannot be read (" + Reason(errno) + ")";
    return ReadResult::SetupProblem;
  }
  ReadResult result = ReadResult::SetupProblem;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = path + " is not a regular file, not a save file";
  } else if (st.st_size > MAX_SAVE_BYTES) {
    problem = path + " is " + std::to_string(st.st_size) + " bytes, too big to be a save file";
  } else if (IsReadOnly(st, file)) {
    problem = path + " is read-only; the game could not keep its progress there";
  } else if (!ReadAll(fd, text, MAX_SAVE_BYTES)) {
    problem = path + " cannot be read (" + Reason(errno) + ")";
  } else if (static_cast<long long>(text.size()) > MAX_SAVE_BYTES) {
    problem = path + " is more than " + std::to_string(MAX_SAVE_BYTES) + " bytes, too big to be a save file";
  } else {
    result = ReadResult::Read;
  }
  close(fd);
  return result;
}

void RemoveStaleTemporaries(const std::string& path) {
  constexpr auto OLD_ENOUGH = std::chrono::minutes(10);
  const fs::path file = path;
  const std::string prefix = file.filename().string() + ".tmp-";
  std::error_code ec;
  fs::directory_iterator it(FolderOf(file.string()), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    std::error_code statError;
    if (!it->is_regular_file(statError)) continue;
    auto written = it->last_write_time(statError);
    if (statError || fs::file_time_type::clock::now() - written < OLD_ENOUGH) continue;
    fs::remove(it->path(), statError);
  }
}

bool KeepAside(const std::string& path, const std::string& text, std::string& asideName, std::string& why) {
  const std::string stem = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  for (int n = 0; n < 1000; ++n) {
    asideName = n == 0 ? stem : stem + "-" + std::to_string(n);
    // O_EXCL: an older copy, or anyone else's file, is never overwritten.
    int fd = open(asideName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      why = Reason(errno);
      return false;
    }
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    int err = errno;
    ok = close(fd) == 0 && ok;
    if (!ok) {
      unlink(asideName.c_str());
      why = "writing " + asideName + " failed (" + Reason(err) + ")";
      return false;
    }
    SyncFolder(FolderOf(asideName));
    return true;
  }
  why = "every name for a copy is taken";
  return false;
}

bool Replace(const std::string& file, const std::string& text, bool stopBeforeRename, std::string& why) {
  const std::string folder = FolderOf(file);
  std::error_code ec;
  if (!fs::exists(folder, ec)) fs::create_directories(folder, ec);
  struct stat st;
  const bool exists = lstat(file.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    why = file + " has become a link since the game started, and the game writes through no link it did not find "
                 "then";
    return false;
  }
  if (exists && !S_ISREG(st.st_mode)) {
    why = file + " is " + std::string(KindOf(st.st_mode)) + " now, not a save file";
    return false;
  }
  // A name of this write's own: two games saving at once never write into
  // one temporary file, so neither can rename a half-written one into place.
  std::string tmp = file + ".tmp-XXXXXX";
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    why = "cannot create a file in " + folder + ": " + Reason(errno);
    return false;
  }
  if (exists) fchmod(fd, st.st_mode & 0777);
  bool ok = WriteAll(fd, text) && fsync(fd) == 0;
  int err = errno;
  ok = close(fd) == 0 && ok;
  if (stopBeforeRename) {
    why = "stopped before the rename";
    return false;
  }
  if (!ok) {
    unlink(tmp.c_str());
    why = "writing " + tmp + " failed: " + Reason(err);
    return false;
  }
  if (rename(tmp.c_str(), file.c_str()) != 0) {
    err = errno;
    unlink(tmp.c_str());
    why = "cannot replace it: " + Reason(err);
    return false;
  }
  SyncFolder(folder);
  return true;
}

}  // namespace eng::save_file
#endif
