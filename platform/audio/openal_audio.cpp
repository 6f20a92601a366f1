/*
 * Turns play requests into OpenAL voices, and records them through the base class. Play finds or
 * uploads the clip's buffer, picks a voice and starts it: a main clip takes the voice its source
 * owns, a free one or a new one, while one-shots draw on a pool whose size is fixed in Open. A
 * voice's owner marks it as taken until Stop or Update clears it. Its clip stays set after that,
 * because a silent voice still holds its buffer.
 */
#include "platform/audio/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/log.h"

namespace eng {

namespace {

constexpr int32_t FALLBACK_SAMPLE_RATE = 22050;

ALCdevice* Device(void* d) { return static_cast<ALCdevice*>(d); }
ALCcontext* Context(void* c) { return static_cast<ALCcontext*>(c); }

void LogNoDeviceOnce() {
  static bool logged = false;
  if (logged) return;
  logged = true;
  Log::Warning("Audio: no sound device, playing silently");
}

// Scaling by 32767 keeps both ends in range: 1 gives 32767, -1 gives -32767, and 0.5 rounds to
// 16384. Clamping comes first, so louder samples flatten instead of wrapping round.
int16_t ToPcm16(float x) { return static_cast<int16_t>(std::lround(std::clamp(x, -1.f, 1.f) * 32767.f)); }

}  // namespace

std::unique_ptr<OpenALAudio> OpenALAudio::Open(int oneShotVoices) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    LogNoDeviceOnce();
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    LogNoDeviceOnce();
    return nullptr;
  }
  // From here the object owns device and context, so the failure return below releases them
  // through the destructor.
  std::unique_ptr<OpenALAudio> audio(new OpenALAudio(device, context));
  // At least one voice, since FreeOneShotVoice takes the front of the pool without checking.
  if (!audio->CreateVoices(audio->_oneShotVoices, std::max(1, oneShotVoices))) {
    LogNoDeviceOnce();
    return nullptr;
  }
  return audio;
}

OpenALAudio::OpenALAudio(void* device, void* context) : _device(device), _context(context) {
  alGetError();  // start from a clean error state
}

OpenALAudio::~OpenALAudio() {
  // Sources go before buffers, because OpenAL will not delete a buffer a source still holds; both
  // need the context, which is released after them.
  for (auto* voices : {&_mainVoices, &_oneShotVoices})
    for (Voice& v : *voices) {
      alSourceStop(v.source);
      alDeleteSources(1, &v.source);
    }
  for (auto& [clip, upload] : _uploads) alDeleteBuffers(1, &upload.buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(Context(_context));
  alcCloseDevice(Device(_device));
}

bool OpenALAudio::CreateVoices(std::vector<Voice>& voices, int count) {
  for (int i = 0; i < count; ++i) {
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return false;
    // Flat sound: every voice sits on the listener, whatever the listener does.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    voices.push_back({source});
  }
  CheckErrors("creating voices");
  return true;
}

uint32_t OpenALAudio::BufferFor(const AudioClip& clip) {
  if (clip.samples.empty()) return 0;
  auto it = _uploads.find(&clip);
  // The address alone does not prove it is the same clip, so the sample pointer and count must
  // match too. Samples edited in place therefore keep the old upload.
  if (it != _uploads.end() && it->second.samples == clip.samples.data() &&
      it->second.sampleCount == clip.samples.size())
    return it->second.buffer;
  if (it == _uploads.end()) {
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    it = _uploads.emplace(&clip, Upload{buffer}).first;
  } else {
    DetachBuffer(clip);  // another clip now lives where an uploaded one was
  }
  _pcm.resize(clip.samples.size());
  std::transform(clip.samples.begin(), clip.samples.end(), _pcm.begin(), ToPcm16);
  ALsizei rate = clip.sampleRate > 0 ? clip.sampleRate : FALLBACK_SAMPLE_RATE;
  alBufferData(it->second.buffer, AL_FORMAT_MONO16, _pcm.data(), static_cast<ALsizei>(_pcm.size() * sizeof(int16_t)),
               rate);
  it->second.samples = clip.samples.data();
  it->second.sampleCount = clip.samples.size();
  CheckErrors("uploading a clip");
  return it->second.buffer;
}

// OpenAL refuses to refill a buffer that any voice still holds, even a stopped one.
void OpenALAudio::DetachBuffer(const AudioClip& clip) {
  for (auto* voices : {&_mainVoices, &_oneShotVoices})
    for (Voice& v : *voices)
      if (v.clip == &clip) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.clip = nullptr;
      }
}

void OpenALAudio::Play(AudioSource& s, const AudioClip& clip, bool oneShot, float volumeScale) {
  // Recorded first, so the list also holds plays that find no buffer or voice.
  AudioBackend::Play(s, clip, oneShot, volumeScale);
  uint32_t buffer = BufferFor(clip);
  if (oneShot) {
    if (buffer) Start(FreeOneShotVoice(), s, clip, buffer, false, volumeScale);
    return;
  }
  Voice* v = MainVoiceOf(s);
  if (!v) v = FreeMainVoice();
  if (!v) return;
  if (buffer) {
    Start(*v, s, clip, buffer, s.loop, 1.f);
  } else {  // a clip without samples still replaces what played
    alSourceStop(v->source);
    v->owner = nullptr;
  }
}

void OpenALAudio::Start(Voice& v, const AudioSource& s, const AudioClip& clip, uint32_t buffer, bool loop,
                        float scale) {
  alSourceStop(v.source);
  // The source was stopped first because OpenAL rejects a new buffer on a playing one.
  alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(v.source, AL_GAIN, s.volume * scale);
  alSourcePlay(v.source);
  v.owner = &s;
  v.clip = &clip;
  v.volumeScale = scale;
  v.startedAt = ++_plays;
  CheckErrors("starting a voice");
}

OpenALAudio::Voice* OpenALAudio::MainVoiceOf(const AudioSource& s) {
  for (Voice& v : _mainVoices)
    if (v.owner == &s) return &v;
  return nullptr;
}

// Growing the list may move it, so a Voice pointer into _mainVoices taken earlier must not be used
// after this call.
OpenALAudio::Voice* OpenALAudio::FreeMainVoice() {
  for (Voice& v : _mainVoices)
    if (!v.owner || !IsSounding(v)) return &v;
  // A new source: it keeps this voice for as long as it plays.
  if (CreateVoices(_mainVoices, 1)) return &_mainVoices.back();
  if (_mainVoices.empty()) return nullptr;
  // Out of voices: cut the longest-playing clip.
  return &*std::min_element(_mainVoices.begin(), _mainVoices.end(),
                            [](const Voice& a, const Voice& b) { return a.startedAt < b.startedAt; });
}

OpenALAudio::Voice& OpenALAudio::FreeOneShotVoice() {
  Voice* oldest = &_oneShotVoices.front();
  for (Voice& v : _oneShotVoices) {
    if (!v.owner || !IsSounding(v)) return v;
    if (v.startedAt < oldest->startedAt) oldest = &v;
  }
  return *oldest;
}

void OpenALAudio::Stop(AudioSource& s) {
  Voice* v = MainVoiceOf(s);
  if (!v) return;
  alSourceStop(v->source);
  // v->clip stays set: the stopped voice still holds the buffer, and DetachBuffer finds it by
  // clip.
  v->owner = nullptr;
  CheckErrors("stopping a voice");
}

void OpenALAudio::VolumeChanged(AudioSource& s) {
  // A main clip has scale 1, so the source's volume is its gain; a one-shot started at scale 0.5
  // goes to 0.4 when the volume becomes 0.8.
  if (Voice* v = MainVoiceOf(s)) alSourcef(v->source, AL_GAIN, s.volume);
  for (Voice& v : _oneShotVoices)
    if (v.owner == &s) alSourcef(v.source, AL_GAIN, s.volume * v.volumeScale);
  CheckErrors("changing a volume");
}

// Clearing the owner keeps a later source at the same address from being taken for the old one.
void OpenALAudio::Update() {
  for (auto* voices : {&_mainVoices, &_oneShotVoices})
    for (Voice& v : *voices)
      if (v.owner && !IsSounding(v)) v.owner = nullptr;
}

bool OpenALAudio::IsPlaying(const AudioClip& clip) const {
  for (auto* voices : {&_mainVoices, &_oneShotVoices})
    for (const Voice& v : *voices)
      if (v.clip == &clip && IsSounding(v)) return true;
  return false;
}

bool OpenALAudio::IsSounding(const Voice& v) const {
  ALint state = AL_STOPPED;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void OpenALAudio::CheckErrors(const char* what) {
  // Reading the error also clears it. OpenAL keeps the first one until then, so it may stem from
  // an earlier call than the last.
  ALenum e = alGetError();
  if (e == AL_NO_ERROR) return;
  ++_errors;
  char line[96];
  std::snprintf(line, sizeof line, "Audio: OpenAL error 0x%04x while %s", static_cast<unsigned>(e), what);
  Log::Warning(line);
}

}  // namespace eng
