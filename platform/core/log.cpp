/*
 * Sends each logged line to standard error, then the process's sinks, then the current engine's,
 * all before the logging call returns. Log's static calls share one process-wide state, while a
 * LogCapture adds itself to one sink list and removes itself when destroyed.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/core/engine.h"

namespace eng {

namespace {
struct LogState {
  LogSinks sinks;
  bool echo = true;
};
// Built on first use, so logging during static initialisation works too.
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
  s.sinks.Emit(level, line);
  // With no current engine, the line stops at the process's sinks.
  if (Engine::HasCurrent()) Engine::Current().log().Emit(level, line);
}
}  // namespace

int LogSinks::Add(Log::Sink sink) {
  _sinks.emplace_back(_nextId, std::move(sink));
  // Each list counts its own ids from 1, so an id means something only to the list that gave it.
  return _nextId++;
}

void LogSinks::Remove(int id) {
  _sinks.erase(std::remove_if(_sinks.begin(), _sinks.end(), [id](auto& p) { return p.first == id; }), _sinks.end());
}

void LogSinks::Emit(LogLevel level, std::string_view line) const {
  for (auto& [id, sink] : _sinks) sink(level, line);
}

void Log::Info(std::string_view line) { Emit(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Emit(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Emit(LogLevel::Error, line); }

int Log::AddSink(Sink sink) { return State().sinks.Add(std::move(sink)); }

void Log::RemoveSink(int id) { State().sinks.Remove(id); }

void Log::SetEcho(bool on) { State().echo = on; }

LogCapture::LogCapture() : _sinks(&State().sinks) {
  _sink = _sinks->Add([this](LogLevel, std::string_view line) { _lines.emplace_back(line); });
}
// The destructor uses this engine's list again, so the engine must outlive the capture.
LogCapture::LogCapture(Engine& engine) : _sinks(&engine.log()) {
  _sink = _sinks->Add([this](LogLevel, std::string_view line) { _lines.emplace_back(line); });
}
LogCapture::~LogCapture() { _sinks->Remove(_sink); }

bool LogCapture::Contains(std::string_view line) const { return Count(line) > 0; }
int LogCapture::Count(std::string_view line) const {
  // Compares whole lines: "abc" does not match a logged "abcd".
  return static_cast<int>(std::count(_lines.begin(), _lines.end(), line));
}

}  // namespace eng
