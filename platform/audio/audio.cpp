/*
 * Passes what sources ask for to the sound backend and keeps track of whether each source's main
 * clip is running. Sources look the backend up afresh at each call, while the playing flag and
 * clock stay in the source, so isPlaying works the same when nothing makes a sound.
 */
#include "platform/audio/audio.h"

#include "platform/core/engine.h"
#include "platform/core/time.h"

namespace eng {

// ---- Backend -------------------------------------------------------------------------

namespace {
AudioBackend* g_device = nullptr;  // the process has one sound device
}  // namespace

void AudioBackend::Play(AudioSource& s, const AudioClip& clip, bool oneShot, float volumeScale) {
  // A long session must not grow the record without bound: keep the latest half.
  if (played.size() >= MAX_PLAYED_RECORD) played.erase(played.begin(), played.begin() + MAX_PLAYED_RECORD / 2);
  // A one-shot is recorded as not looping even when its source loops.
  played.push_back({clip.name, s.volume * volumeScale, oneShot, !oneShot && s.loop});
}

AudioBackend& AudioBackend::Current() {
  if (g_device) return *g_device;
  if (Engine::HasCurrent()) return Engine::Current().Module<AudioModule>().recording();
  static AudioBackend outsideEngines;
  return outsideEngines;
}

void AudioBackend::SetDevice(AudioBackend* device) { g_device = device; }

// ---- Source --------------------------------------------------------------------------

AudioSource::AudioSource(const AudioSource& o)
    : BehaviourOf(o), clip(o.clip), volume(o.volume), loop(o.loop), playOnAwake(o.playOnAwake) {}

void AudioSource::Play() {
  if (!clip) return;
  AudioBackend& backend = AudioBackend::Current();
  if (_playing) backend.Stop(*this);
  _playing = true;
  _playedFor = 0;
  backend.Play(*this, *clip, false, 1.f);
}

void AudioSource::PlayOneShot(const AudioClipPtr& c, float volumeScale) {
  if (!c) return;
  // The flag and clock are left alone, so a one-shot neither shows in isPlaying nor shortens the
  // main clip.
  AudioBackend::Current().Play(*this, *c, true, volumeScale);
}

void AudioSource::Stop() {
  _playing = false;
  AudioBackend::Current().Stop(*this);
}

void AudioSource::SetVolume(float v) {
  volume = Clamp01(v);
  AudioBackend::Current().VolumeChanged(*this);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip && !_playing) Play();
}

void AudioSource::OnDisable() {
  if (_playing) Stop();
}

void AudioSource::Update() {
  if (!_playing || loop || !clip || clip->length <= 0) return;
  _playedFor += Time::unscaledDeltaTime();
  // Just the flag falls; the backend gets no Stop. A 0.5 s clip at 0.2 s a frame ends on the third
  // update, at 0.6.
  if (_playedFor >= clip->length) _playing = false;
}

void AudioSource::Describe(FieldVisitor& v) {
  v("clip", clip);
  v("volume", volume);
  v("loop", loop);
  v("playOnAwake", playOnAwake);
}

}  // namespace eng
