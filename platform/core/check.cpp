/*
 * Hands each failed check to one process-wide handler, falling back to the default while that is
 * empty.
 */
#include "platform/core/check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/log.h"

namespace eng {

namespace {

void DefaultHandler(std::string_view message, const char* file, int line) {
#ifdef NDEBUG
  (void)file;
  (void)line;
  Log::Error("Engine misuse: " + std::string(message));
#else
  std::fprintf(stderr, "%s:%d: engine misuse: %.*s\n", file, line, static_cast<int>(message.size()),
               message.data());
  std::abort();
#endif
}

// A local static is built on first use, so a check that fails during another file's static
// initialisation still finds the handler ready.
CheckHandler& Handler() {
  static CheckHandler handler;
  return handler;
}

}  // namespace

CheckHandler SetCheckHandler(CheckHandler handler) {
  CheckHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

void CheckFailed(std::string_view message, const char* file, int line) {
  if (Handler()) Handler()(message, file, line);
  else DefaultHandler(message, file, line);
}

}  // namespace eng
