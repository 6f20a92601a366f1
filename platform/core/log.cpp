/*
 * Writes each line to standard error while echo is on, then hands it to the sinks in the order
 * they were added, before the logging call returns. The echo switch, the sinks and the id counter
 * are one state shared by the whole program. LogCapture is itself a sink for as long as it lives.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace eng {

namespace {
struct LogState {
  std::vector<std::pair<int, Log::Sink>> sinks;
  int nextId = 1;
  bool echo = true;
};
LogState& State() {
  static LogState s;
  return s;
}

void Emit(LogLevel level, std::string_view line) {
  LogState& s = State();
  if (s.echo) {
    const char* prefix = level == LogLevel::Info ? "" : (level == LogLevel::Warning ? "warning: " : "error: ");
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
  }
  for (auto& [id, sink] : s.sinks) sink(level, line);
}
}  // namespace

void Log::Info(std::string_view line) { Emit(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Emit(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Emit(LogLevel::Error, line); }

int Log::AddSink(Sink sink) {
  LogState& s = State();
  s.sinks.emplace_back(s.nextId, std::move(sink));
  // Ids count up and are not handed out again, so removing one twice does nothing.
  return s.nextId++;
}

void Log::RemoveSink(int id) {
  auto& v = State().sinks;
  v.erase(std::remove_if(v.begin(), v.end(), [id](auto& p) { return p.first == id; }), v.end());
}

void Log::SetEcho(bool on) { State().echo = on; }

LogCapture::LogCapture() {
  // The sink holds this object's address, so the destructor has to remove it.
  _sink = Log::AddSink([this](LogLevel, std::string_view line) { _lines.emplace_back(line); });
}
LogCapture::~LogCapture() { Log::RemoveSink(_sink); }

bool LogCapture::Contains(std::string_view line) const { return Count(line) > 0; }
// Whole lines are compared: "disk" does not count "disk full".
int LogCapture::Count(std::string_view line) const {
  return static_cast<int>(std::count(_lines.begin(), _lines.end(), line));
}

}  // namespace eng
