// Collects the engine's misuse checks while it lives, instead of aborting,
// so a test can show that a misuse is caught.
#pragma once

#include <string>
#include <vector>

#include "platform/core/check.h"

class CheckCapture {
 public:
  CheckCapture() {
    _previous = eng::SetCheckHandler(
        [this](std::string_view message, const char*, int) { _messages.emplace_back(message); });
  }
  ~CheckCapture() { eng::SetCheckHandler(std::move(_previous)); }
  CheckCapture(const CheckCapture&) = delete;
  CheckCapture& operator=(const CheckCapture&) = delete;

  int Count() const { return static_cast<int>(_messages.size()); }
  const std::vector<std::string>& Messages() const { return _messages; }

 private:
  eng::CheckHandler _previous;
  std::vector<std::string> _messages;
};
