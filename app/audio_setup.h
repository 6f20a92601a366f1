// Sound for a run of the game: the sound card through OpenAL when asked for
// and present, otherwise the recording backend, which plays nothing. The
// windowed and the headless entry points both install it this way.
#pragma once

#include <memory>

#include "platform/audio/audio.h"
#include "platform/core/engine_module.h"

// Puts the recording backend back when the run ends.
class InstalledAudio {
 public:
  InstalledAudio() = default;
  explicit InstalledAudio(std::unique_ptr<eng::AudioBackend> backend);
  InstalledAudio(InstalledAudio&&) noexcept = default;
  InstalledAudio& operator=(InstalledAudio&&) noexcept = default;
  ~InstalledAudio();

  // A sound device plays; false when the run is silent.
  bool audible() const { return _backend != nullptr; }

 private:
  std::unique_ptr<eng::AudioBackend> _backend;
};

// With `sound` off, or with no device (logged once), the run stays silent.
[[nodiscard]] InstalledAudio InstallAudio(bool sound);
