// The engine log: plain UTF-8 lines. Sinks can be added so a headless run
// can write lines to a file and tests can capture exact messages.
//
// A line goes to the process's sinks (Log::AddSink: the terminal, a host's
// log file), which hear every engine, and to the sinks of the engine it was
// logged in (Engine::log(): the current one), which hear that engine alone.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class Engine;

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view line)>;

  static void Info(std::string_view line);
  static void Warning(std::string_view line);
  static void Error(std::string_view line);

  // Adds a sink of the process and returns its id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // Standard error echo is on by default; tests and headless runs turn it off.
  static void SetEcho(bool on);
};

// Where lines go: the process has one list, every engine one of its own.
class LogSinks {
 public:
  // Adds a sink and returns its id for Remove.
  int Add(Log::Sink sink);
  void Remove(int id);
  void Emit(LogLevel level, std::string_view line) const;

 private:
  std::vector<std::pair<int, Log::Sink>> _sinks;
  int _nextId = 1;
};

// Collects every line logged while it lives, or only the lines logged in
// one engine (tests use it to assert messages).
class LogCapture {
 public:
  LogCapture();
  explicit LogCapture(Engine& engine);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& Lines() const { return _lines; }
  bool Contains(std::string_view line) const;
  int Count(std::string_view line) const;
  void Clear() { _lines.clear(); }

 private:
  std::vector<std::string> _lines;
  LogSinks* _sinks;
  int _sink;
};

}  // namespace eng
