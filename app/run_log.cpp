/*
 * Routes log lines to an optional file and to a terminal stream through two sinks. Open registers
 * them, Close ends the file and reports whether its writes succeeded, and the destructor removes
 * whatever is still registered. The terminal sink stays active after Close.
 */
#include "app/run_log.h"

#include <cerrno>
#include <cstring>
#include <iomanip>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

// The file sink captures this, so it must not outlive the object.
RunLog::~RunLog() {
  if (_fileSink) eng::Log::RemoveSink(_fileSink);
  if (_terminalSink) eng::Log::RemoveSink(_terminalSink);
}

bool RunLog::Open(const std::string& file, bool echoInfo, std::ostream& terminal, std::string& problem) {
  if (!file.empty()) {
    _path = file;
    _file.open(file);
    if (!_file) {
      problem = file + ": cannot write the log";
      return false;
    }
    _fileSink = eng::Log::AddSink([this](eng::LogLevel, std::string_view line) {
      // Lines from before the game's engine exists (the save, the sound card) are frame 0.
      bool clock = eng::Engine::HasCurrent();
      _file << "[" << (clock ? eng::Time::frameCount() : 0) << " " << std::fixed << std::setprecision(3)
            << (clock ? eng::Time::time() : 0.f) << "] " << line << "\n";
    });
  }
  // The sink keeps this pointer, so the stream must outlive the RunLog.
  std::ostream* out = &terminal;
  _terminalSink = eng::Log::AddSink([out, echoInfo](eng::LogLevel level, std::string_view line) {
    if (level == eng::LogLevel::Info && !echoInfo) return;
    const char* prefix = level == eng::LogLevel::Info ? "" : level == eng::LogLevel::Warning ? "warning: " : "error: ";
    *out << prefix << line << "\n";
  });
  return true;
}

bool RunLog::Close(std::string& problem) {
  if (_path.empty()) return true;
  errno = 0;
  _file.flush();
  // Saved at once, since the calls below may change errno.
  const int err = errno;
  if (_fileSink) eng::Log::RemoveSink(_fileSink);
  // Zero tells the destructor that this sink is already gone.
  _fileSink = 0;
  // Stream errors stick, so a write that failed long before this flush still shows here.
  const bool ok = static_cast<bool>(_file);
  _file.close();
  if (ok && _file) return true;
  problem = _path + ": writing the log failed" + (err ? std::string(" (") + std::strerror(err) + ")" : "");
  return false;
}
