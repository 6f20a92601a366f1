// The GL driver keeps a few small allocations of its start-up for the life
// of the process (and unloads before they could be named): not ours to
// report as leaks in sanitizer runs. Hold one of these while opening it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

struct DriverStartUp {
#if defined(__SANITIZE_ADDRESS__)
  DriverStartUp() { __lsan_disable(); }
  ~DriverStartUp() { __lsan_enable(); }
#else
  DriverStartUp() {}
  ~DriverStartUp() {}  // user-written, so a held one is not an unused variable
#endif
};
