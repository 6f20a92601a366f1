// Programmer errors: the engine used against its own rules (a parenting
// cycle, a handle from another scene, a NaN fed to the clock). These are
// bugs in the calling code, not conditions a player can cause, so they get
// their own tier apart from the log's "Module: what failed, what happens
// instead" lines for recoverable problems.
//
// A failed check goes to one replaceable handler. The default aborts with
// the message in debug builds and tests, and logs it as an error in release
// builds (where the caller then takes its safe way out).
#pragma once

#include <functional>
#include <string_view>

namespace eng {

using CheckHandler = std::function<void(std::string_view message, const char* file, int line)>;

// Installs a handler and returns the one it replaces (null restores the default).
CheckHandler SetCheckHandler(CheckHandler handler);
// Reports a failed check to the current handler.
void CheckFailed(std::string_view message, const char* file, int line);

}  // namespace eng

// True when `condition` holds; otherwise reports `message` and is false, so
// a caller can write `if (!ENG_CHECK(p != this, "...")) return;`.
#define ENG_CHECK(condition, message) \
  ((condition) ? true : (::eng::CheckFailed((message), __FILE__, __LINE__), false))
