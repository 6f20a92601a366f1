/*
 * Plays rating tasks in child processes, a limited number at a time. WorkerPool::Run spawns a
 * worker per task with its standard output on a pipe, waits on all the pipes with poll, and lets
 * Drain and TakeLines turn the bytes into rounds. A worker's end is seen as the end of its output;
 * only then is it reaped and its result judged. The first task that fails stops the rest through
 * StopAll, so no child outlives Run.
 */
#include "app/rate_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>

extern char** environ;

namespace {

// Both the longest wait in poll and the shortest time between two progress reports, apart from the
// last one.
constexpr int POLL_MILLISECONDS = 250;
constexpr size_t MAX_LINE = 64 * 1024;  // a round's line is a few hundred bytes

// A `pid` or `fd` of -1 means there is nothing to wait for or close; StopAll goes by that.
struct Worker {
  pid_t pid = -1;
  int fd = -1;
  RateTask task;
  std::string pending;  // bytes after the last whole line
  int got = 0;
  // Set at the first bad line. The output is still read to its end, and Run fails the task after
  // that.
  bool broken = false;
  std::string why;
};

std::string Describe(const RateTask& t) {
  return "level " + std::to_string(t.level) + " as " + t.persona + ", seeds " + std::to_string(t.firstSeed) + "-" +
         std::to_string(t.firstSeed + static_cast<uint64_t>(t.count) - 1);
}

std::string ExitText(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

bool Spawn(const std::string& program, const std::vector<std::string>& argv, Worker& w, std::string& problem) {
  int fds[2];
  // Close-on-exec keeps a worker from inheriting the pipes of others. One holding another's
  // writing end would delay the end of that output.
  if (pipe2(fds, O_CLOEXEC) != 0) {
    problem = std::string("no pipe for a rating worker: ") + std::strerror(errno);
    return false;
  }
  // Ours, the reading end, never blocks (the poll loop reads what is there);
  // the worker's end stays as a plain blocking standard output.
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The worker's standard output is the pipe; dup2 leaves the copy open
  // across exec while every other descriptor of ours closes there.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  pid_t pid = -1;
  // The error comes back as the return value and not through errno, so `rc` is what goes into the
  // message.
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the writing end must go, or the pipe would never report its end after the worker
  // exits.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    problem = "could not start a rating worker (" + program + "): " + std::strerror(rc);
    return false;
  }
  w.pid = pid;
  w.fd = fds[0];
  return true;
}

void TakeLines(Worker& w, std::vector<RatedRound>& rounds) {
  size_t start = 0;
  for (size_t nl; (nl = w.pending.find('\n', start)) != std::string::npos; start = nl + 1) {
    std::string line = w.pending.substr(start, nl - start);
    RatedRound r;
    std::string why;
    // A line must also name the level and persona this worker was given, so a stray round can't be
    // counted towards another task.
    if (!RatedRound::FromJson(line, r, why) || r.level != w.task.level || r.persona != w.task.persona) {
      w.broken = true;
      w.why = why.empty() ? "a round of another task" : why;
      continue;
    }
    ++w.got;
    rounds.push_back(std::move(r));
  }
  // Keeps the unfinished line for the next read, which may bring the rest of it.
  w.pending.erase(0, start);
  if (w.pending.size() > MAX_LINE) {
    w.broken = true;
    w.why = "a line longer than " + std::to_string(MAX_LINE) + " bytes";
    w.pending.clear();
  }
}

// Reads what is there; true at the end of the worker's output.
bool Drain(Worker& w, std::vector<RatedRound>& rounds) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(w.fd, buffer, sizeof buffer);
    if (n > 0) {
      w.pending.append(buffer, static_cast<size_t>(n));
      TakeLines(w, rounds);
      continue;
    }
    if (n == 0) return true;
    if (errno == EINTR) continue;
    // False when there is just nothing to read yet. Any other error counts as the end, and Run
    // then decides by the exit status and the number of rounds.
    return errno != EAGAIN && errno != EWOULDBLOCK;
  }
}

// Signals every worker before waiting for the first, so that they shut down side by side. The pipe
// is closed before the wait, so a worker can't stay blocked writing to a full one.
void StopAll(std::vector<Worker>& running) {
  for (Worker& w : running) {
    if (w.pid > 0) kill(w.pid, SIGTERM);
  }
  for (Worker& w : running) {
    if (w.fd >= 0) close(w.fd);
    int status = 0;
    if (w.pid > 0) waitpid(w.pid, &status, 0);
  }
  running.clear();
}

}  // namespace

std::vector<std::string> WorkerArguments(const std::vector<std::string>& args, const RateTask& task) {
  std::vector<std::string> out = args;
  // PlayAsWorker reads these four values by position, so the order must stay the same in both.
  out.insert(out.end(), {"--worker", std::to_string(task.level), task.persona, std::to_string(task.firstSeed),
                         std::to_string(task.count)});
  return out;
}

std::string OwnProgram(const char* argv0) {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  // `readlink` adds no terminating zero, so the length it returns is needed here.
  if (n > 0) return std::string(path, static_cast<size_t>(n));
  std::string given = argv0 ? argv0 : "";
  // A bare name was found through the search path and doesn't tell where the file is. The empty
  // result makes Rate stop with a message.
  return given.find('/') == std::string::npos ? "" : given;
}

// Rounds are appended as they arrive, mixed across workers, so their order may differ from run to
// run. After a failure `rounds` can hold part of the results.
bool WorkerPool::Run(const std::vector<RateTask>& tasks, std::vector<RatedRound>& rounds, std::string& problem) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  PoolProgress progress;
  for (const RateTask& t : tasks) progress.roundsTotal += t.count;
  Clock::time_point last{};
  auto report = [&](bool force) {
    const auto now = Clock::now();
    if (!_onProgress || (!force && now - last < std::chrono::milliseconds(POLL_MILLISECONDS))) return;
    last = now;
    progress.seconds = std::chrono::duration<double>(now - start).count();
    _onProgress(progress, rounds);
  };

  std::vector<Worker> running;
  size_t next = 0;
  while (next < tasks.size() || !running.empty()) {
    while (next < tasks.size() && static_cast<int>(running.size()) < _jobs) {
      Worker w;
      w.task = tasks[next++];
      if (w.task.count <= 0) continue;
      if (!Spawn(_program, WorkerArguments(_args, w.task), w, problem)) {
        StopAll(running);
        return false;
      }
      running.push_back(std::move(w));
    }
    std::vector<pollfd> fds;
    for (Worker& w : running) fds.push_back({w.fd, POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), POLL_MILLISECONDS);
    // A signal may interrupt the wait. `revents` then still holds the zeros set above, so the loop
    // below finds nothing to do.
    if (ready < 0 && errno != EINTR) {
      problem = std::string("waiting for rating workers: ") + std::strerror(errno);
      StopAll(running);
      return false;
    }
    // Goes backwards because finished workers are erased: removing number 2 shifts just those
    // after it, which have been handled, so `fds[i]` still belongs to `running[i]`.
    for (size_t i = running.size(); i-- > 0;) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Worker& w = running[i];
      const int before = w.got;
      const bool ended = Drain(w, rounds);
      progress.roundsDone += w.got - before;
      if (!ended) continue;
      close(w.fd);
      w.fd = -1;
      int status = 0;
      waitpid(w.pid, &status, 0);
      w.pid = -1;
      const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      // A normal exit isn't enough: each line must have been good and the count exact, or the pass
      // rates would rest on fewer rounds than reported.
      if (!clean || w.broken || w.got != w.task.count) {
        problem = "the rating worker for " + Describe(w.task) + " stopped after " + std::to_string(w.got) + " of " +
                  std::to_string(w.task.count) + " rounds (" + (w.broken ? w.why : ExitText(status)) + ")";
        // Already closed and reaped, so it leaves the list before the others are stopped.
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        StopAll(running);
        return false;
      }
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
    report(false);
  }
  // Forced, so the last report shows the final count even if one was made a moment ago.
  report(true);
  return true;
}
