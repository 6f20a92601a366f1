// Rated rounds played in parallel by worker processes. The game keeps its
// state in one process (its clock, its random numbers, its save), so rounds
// run side by side only as separate processes: this program started again
// with an argument list of its own (posix_spawn, no shell, nothing from
// outside put into a command string), each worker playing a run of seeds and
// writing one line of JSON per round on its standard output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/rated_round.h"

// A run of seeds of one level and persona, for one worker.
struct RateTask {
  int level = 0;
  std::string persona;
  uint64_t firstSeed = 1;
  int count = 0;
};

struct PoolProgress {
  int64_t roundsDone = 0, roundsTotal = 0;
  double seconds = 0;  // since the pool started
};

class WorkerPool {
 public:
  // `program` is the worker's executable and `args` the arguments before
  // each task's own ("--worker LEVEL PERSONA FIRST COUNT" follows them).
  WorkerPool(std::string program, std::vector<std::string> args, int jobs)
      : _program(std::move(program)), _args(std::move(args)), _jobs(jobs < 1 ? 1 : jobs) {}

  // Called while the pool runs, at most a few times a second and once at the end.
  // `rounds` are those back so far.
  void OnProgress(std::function<void(const PoolProgress&, const std::vector<RatedRound>& rounds)> f) {
    _onProgress = std::move(f);
  }

  // Plays every task, at most `jobs` workers at a time; the rounds land in
  // `rounds` in the order they come back. False with `problem` set when a
  // worker cannot be started, stops short or writes what is not a round;
  // then the workers still running are stopped and waited for.
  bool Run(const std::vector<RateTask>& tasks, std::vector<RatedRound>& rounds, std::string& problem);

 private:
  std::string _program;
  std::vector<std::string> _args;
  int _jobs;
  std::function<void(const PoolProgress&, const std::vector<RatedRound>&)> _onProgress;
};

// The worker's argument list for a task after `args` (what WorkerPool passes).
std::vector<std::string> WorkerArguments(const std::vector<std::string>& args, const RateTask& task);

// This program's own executable, for starting workers: the running binary
// on Linux (/proc/self/exe), otherwise `argv0` when it names a path.
std::string OwnProgram(const char* argv0);
