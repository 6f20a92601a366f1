// Audio data: clips and sources. A backend (OpenAL, or the recording null
// backend) turns play requests into sound; the null backend keeps a record of
// what played and at what volume so headless runs and tests can check it.
//
// The sound device is the process's (one OpenAL device and context a
// process): once a host installs it (AudioBackend::SetDevice), every engine's
// sources play through it. Without one, each engine's sources play into that
// engine's own recording backend (AudioModule), so two games side by side
// keep their own record of what they played.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/core/scene.h"

namespace eng {

class AudioClip : public Asset {
 public:
  float length = 0;            // seconds
  int32_t sampleRate = 22050;
  std::vector<float> samples;  // mono, -1..1
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

class AudioSource;

// What a backend is told. The default backend records and plays nothing.
class AudioBackend {
 public:
  struct Played {
    std::string clip;
    float volume;  // the source's volume times the call's scale
    bool oneShot;
    bool loop;
    bool operator==(const Played&) const = default;
  };
  virtual ~AudioBackend() = default;
  virtual void Play(AudioSource& s, const AudioClip& clip, bool oneShot, float volumeScale);
  virtual void Stop(AudioSource& s) { (void)s; }
  virtual void VolumeChanged(AudioSource& s) { (void)s; }
  // Called once per frame by the sources' owner loop.
  virtual void Update() {}

  static constexpr size_t MAX_PLAYED_RECORD = 4096;
  std::vector<Played> played;  // what started, in order (the latest few thousand)
  // What the current engine's sources play through: the sound device when
  // one is installed, otherwise the engine's recording backend (outside any
  // engine, the process's).
  static AudioBackend& Current();
  // Installs the process's sound device (null: none, back to recording).
  static void SetDevice(AudioBackend* device);
};

// One engine's sound: the recording backend its sources play into while no
// sound device is installed, and the backend's turn at each frame's end.
class AudioModule : public EngineModule {
 public:
  AudioBackend& recording() { return _recording; }
  void EndFrame() override { AudioBackend::Current().Update(); }

 private:
  AudioBackend _recording;
};

class AudioSource : public BehaviourOf<AudioSource> {
 public:
  AudioClipPtr clip;
  float volume = 1.f;
  bool loop = false;
  bool playOnAwake = true;

  AudioSource() = default;
  // A clone gets the authored settings, not what the original is playing.
  AudioSource(const AudioSource& o);

  // Starts `clip` from the beginning, replacing what the source played.
  void Play();
  // Plays a clip over whatever else this source is playing.
  void PlayOneShot(const AudioClipPtr& c, float volumeScale = 1.f);
  void Stop();
  // Clamped to 0..1; a source at 0 keeps playing, silently.
  void SetVolume(float v);
  // The clip started by Play is running (a clip without a length runs until stopped).
  bool isPlaying() const { return _playing; }

  // playOnAwake starts the clip when switched on, unless it already plays.
  void OnEnable() override;
  void OnDisable() override;
  // Ends a non-looping clip after its length in real time.
  void Update() override;
  void Describe(FieldVisitor& v) override;

 private:
  bool _playing = false;
  float _playedFor = 0;
};

}  // namespace eng
