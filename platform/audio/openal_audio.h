// Real sound through OpenAL Soft. Each clip is uploaded once as 16-bit mono;
// every audio source gets a voice of its own for its main clip, and one-shots
// share a small pool of voices so effects overlap (when all are busy the
// oldest one-shot is cut). It still keeps the recording backend's list of
// what played, so tools see the same record with or without a sound card.
//
// Stop ends a source's main clip only; its one-shots run out by themselves.
// A volume change reaches the main clip and the source's running one-shots
// at once, so switching sound off silences what is already playing.
// One backend at a time: it makes its OpenAL context the current one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio.h"

namespace eng {

class OpenALAudio : public AudioBackend {
 public:
  static constexpr int ONE_SHOT_VOICES = 8;

  // Opens the default device; null when there is none (logged once per run),
  // and the caller keeps the recording backend.
  static std::unique_ptr<OpenALAudio> Open(int oneShotVoices = ONE_SHOT_VOICES);
  ~OpenALAudio() override;
  OpenALAudio(const OpenALAudio&) = delete;
  OpenALAudio& operator=(const OpenALAudio&) = delete;

  void Play(AudioSource& s, const AudioClip& clip, bool oneShot, float volumeScale) override;
  void Stop(AudioSource& s) override;
  void VolumeChanged(AudioSource& s) override;
  // Hands finished voices back; allocates nothing.
  void Update() override;

  // Some voice is sounding this clip right now.
  bool IsPlaying(const AudioClip& clip) const;
  // OpenAL calls that reported an error (each is logged as a warning).
  int errorCount() const { return _errors; }

 private:
  struct Voice {
    uint32_t source = 0;
    const AudioSource* owner = nullptr;  // compared, never followed: the source may be gone
    const AudioClip* clip = nullptr;
    float volumeScale = 1.f;
    uint64_t startedAt = 0;  // play order, to find the oldest one-shot
  };
  struct Upload {
    uint32_t buffer = 0;
    // A different clip at a reused address must not get this sound.
    const float* samples = nullptr;
    size_t sampleCount = 0;
  };

  OpenALAudio(void* device, void* context);
  bool CreateVoices(std::vector<Voice>& voices, int count);
  uint32_t BufferFor(const AudioClip& clip);
  void DetachBuffer(const AudioClip& clip);
  Voice* MainVoiceOf(const AudioSource& s);
  Voice* FreeMainVoice();
  Voice& FreeOneShotVoice();
  void Start(Voice& v, const AudioSource& s, const AudioClip& clip, uint32_t buffer, bool loop, float scale);
  bool IsSounding(const Voice& v) const;
  void CheckErrors(const char* what);

  void* _device;
  void* _context;
  std::vector<Voice> _mainVoices;
  std::vector<Voice> _oneShotVoices;
  std::unordered_map<const AudioClip*, Upload> _uploads;
  std::vector<int16_t> _pcm;  // conversion scratch, kept between uploads
  uint64_t _plays = 0;
  int _errors = 0;
};

}  // namespace eng
