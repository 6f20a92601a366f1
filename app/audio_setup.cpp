#include "app/audio_setup.h"

#include "platform/core/log.h"
#ifdef TWOTONE_OPENAL
#include "platform/audio/openal_audio.h"
#endif

InstalledAudio::InstalledAudio(std::unique_ptr<eng::AudioBackend> backend) : _backend(std::move(backend)) {
  if (_backend) eng::AudioBackend::SetCurrent(_backend.get());
}

InstalledAudio::~InstalledAudio() {
  if (_backend) eng::AudioBackend::SetCurrent(nullptr);
}

InstalledAudio InstallAudio(bool sound) {
  if (!sound) return {};
#ifdef TWOTONE_OPENAL
  return InstalledAudio(eng::OpenALAudio::Open());
#else
  eng::Log::Warning("Audio: no sound device, playing silently");  // built without OpenAL
  return {};
#endif
}
