#include "app/audio_setup.h"

#include <cstdlib>

#include "platform/core/log.h"
#ifdef TWOTONE_OPENAL
#include "platform/audio/openal_audio.h"
#endif
// Desktop Linux reaches the sound card through ALSA.
#if defined(TWOTONE_OPENAL) && defined(__linux__) && !defined(__EMSCRIPTEN__)
#define TWOTONE_ALSA 1
#include <dlfcn.h>
#endif

InstalledAudio::InstalledAudio(std::unique_ptr<eng::AudioBackend> backend) : _backend(std::move(backend)) {
  if (_backend) eng::AudioBackend::SetDevice(_backend.get());
}

InstalledAudio::~InstalledAudio() {
  if (_backend) eng::AudioBackend::SetDevice(nullptr);
}

namespace {

#ifdef TWOTONE_ALSA
// ALSA's handler type: file, line, function, error number, printf format.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card, ALSA prints a screenful of "ALSA lib ..." lines and
// OpenAL adds its own before we can say "no sound device" once. OpenAL loads
// ALSA itself at run time, so we reach ALSA the same way: a machine without
// it simply has nothing to silence. The library stays loaded (and keeps our
// handler) for the life of the process.
void QuietSoundLibraries() {
  setenv("ALSOFT_LOGLEVEL", "0", /*overwrite=*/0);  // OpenAL's own errors, unless someone asked for them
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
  if (!alsa) return;
  using SetHandler = int (*)(AlsaErrorHandler);
  auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(IgnoreAlsaError);
}
#elif defined(TWOTONE_OPENAL)
void QuietSoundLibraries() {}
#endif

}  // namespace

InstalledAudio InstallAudio(bool sound) {
  if (!sound) return {};
#ifdef TWOTONE_OPENAL
  QuietSoundLibraries();
  return InstalledAudio(eng::OpenALAudio::Open());
#else
  eng::Log::Warning("Audio: no sound device, playing silently");  // built without OpenAL
  return {};
#endif
}
