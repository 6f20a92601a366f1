// The engine log: plain UTF-8 lines. Sinks can be added so the headless runner
// can write lines to a file and tests can capture exact messages.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view line)>;

  static void Info(std::string_view line);
  static void Warning(std::string_view line);
  static void Error(std::string_view line);

  // Adds a sink and returns its id for RemoveSink.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // Standard error echo is on by default; tests and the headless runner turn it off.
  static void SetEcho(bool on);
};

// Collects every line logged while it lives (tests use it to assert messages).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& Lines() const { return _lines; }
  bool Contains(std::string_view line) const;
  int Count(std::string_view line) const;
  void Clear() { _lines.clear(); }

 private:
  std::vector<std::string> _lines;
  int _sink;
};

}  // namespace eng
