// The preference store's writer: the one thread of the game outside its
// main loop. The frame hands it a snapshot of the values and goes on; the
// thread writes it (write, sync, rename, sync the folder: milliseconds on a
// real disk) while the next frames run. A snapshot handed over while the
// last is still waiting takes its place: the last one wins, and the save
// never goes back to an older state. The thread only writes: what came of
// each write is read back on the main thread, which alone logs and decides
// when to try again. Internal to the preference store (prefs.cpp).
//
// In the browser there is no thread: a snapshot is stored at once (the
// page's storage takes a whole item in one call, with nothing to sync).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace eng {

class SaveWriter {
 public:
  using Values = std::map<std::string, int32_t, std::less<>>;
  struct Snapshot {
    std::string file;  // where the text goes (see save_file::Replace)
    Values values;
    bool stopBeforeRename = false;  // a pretend crash (tests)
    uint64_t number = 0;            // handed over in this order, from 1
  };
  // What became of the latest snapshot written so far.
  struct Outcome {
    uint64_t number = 0;  // 0: nothing written yet
    bool ok = true;
    std::string why;  // when not ok
  };

  SaveWriter();
  ~SaveWriter();  // writes what is still waiting, then ends the thread
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Hands a snapshot over; returns its number. Never waits for a write.
  uint64_t Hand(const std::string& file, const Values& values, bool stopBeforeRename);
  // Waits until everything handed over has been written (or has failed).
  void Wait();
  Outcome Latest() const;
  // Test hook: while held the thread takes no snapshot (a disk that stalls).
  void Hold(bool held);

  // Writes a snapshot here and now, on the caller's thread (with no writer
  // thread running, or once it has finished what it was handed).
  static Outcome Write(const Snapshot& s);
  // Writes that reached the save since the process started, on any thread.
  static int64_t Written();

 private:
  void Run();

  mutable std::mutex _mutex;
  std::condition_variable _work;  // a snapshot waits, or the writer must stop
  std::condition_variable _idle;  // nothing waits and nothing is being written
  // Two snapshots trade places, so that handing one over reuses the
  // storage of an earlier one and a saving frame allocates nothing.
  Snapshot _waiting;
  Snapshot _inHand;  // the one being written (the writer's own)
  bool _hasWaiting = false;
  bool _writing = false;
  bool _stop = false;
  bool _held = false;
  uint64_t _handed = 0;
  Outcome _latest;
#ifndef __EMSCRIPTEN__
  std::thread _thread;
#endif
};

}  // namespace eng
