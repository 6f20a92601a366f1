// What the sources tell the audio backend: which clip, how loud, once or
// looping. Sound off is volume 0 with playback still running, so the volume
// at each play matters as much as the play itself.
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"

namespace {

// Plays are recorded by the base class in played; this adds what that record lacks, the stops and
// the volume changes.
class CountingBackend : public eng::AudioBackend {
 public:
  void Stop(eng::AudioSource&) override { ++stops; }
  void VolumeChanged(eng::AudioSource& s) override { volumes.push_back(s.volume); }
  int stops = 0;
  std::vector<float> volumes;
};

class Audio : public ::testing::Test {
 protected:
  void SetUp() override { eng::AudioBackend::SetDevice(&backend); }
  void TearDown() override { eng::AudioBackend::SetDevice(nullptr); }

  static eng::AudioClipPtr Clip(const char* name, float length = 0) {
    auto c = std::make_shared<eng::AudioClip>();
    c->name = name;
    c->length = length;
    return c;
  }
  // A source set up on a template, then brought to life, as content does.
  eng::AudioSource* Source(eng::AudioClipPtr clip, bool playOnAwake, bool loop, float volume = 1) {
    // The fields are set before Clone, so the copy already has them when it wakes and playOnAwake
    // can act. The template itself must stay silent, or the exact play lists below would gain an
    // entry.
    eng::SceneObject* t = scene.CreateTemplate("player");
    auto* s = t->AddBehaviour<eng::AudioSource>();
    s->clip = std::move(clip);
    s->playOnAwake = playOnAwake;
    s->loop = loop;
    s->volume = volume;
    return scene.Clone(*t)->GetBehaviour<eng::AudioSource>();
  }

  // Declared before the engine, so it is destroyed after the scene and its sources.
  CountingBackend backend;
  eng::Engine engine;
  eng::Scene& scene = engine.scene();
};

using Played = std::vector<eng::AudioBackend::Played>;

// A Played entry reads clip, volume, one-shot, looping. Of the three sources only the first has
// both a clip and playOnAwake, so it alone is recorded.
TEST_F(Audio, PlayOnAwakeStartsTheClipOnlyWhenThereIsOne) {
  Source(Clip("music"), true, true, 0.5f);
  Source(nullptr, true, false);
  Source(Clip("quiet"), false, false);
  EXPECT_EQ(backend.played, (Played{{"music", 0.5f, false, true}}));
}

TEST_F(Audio, OneShotsOverlapAndScaleWithTheSourceVolume) {
  // The source is set to loop on purpose, to show that one-shots ignore it. Volumes multiply: 0.5
  // * 0.5 gives 0.25 for the coin, and the hit at the default scale keeps 0.5. A null clip leaves
  // no record.
  eng::AudioSource* sfx = Source(nullptr, false, true, 0.5f);
  sfx->PlayOneShot(Clip("coin"), 0.5f);
  sfx->PlayOneShot(Clip("hit"));
  sfx->PlayOneShot(nullptr);

  sfx->SetVolume(0);
  sfx->PlayOneShot(Clip("coin"));
  sfx->SetVolume(3);

  EXPECT_EQ(backend.played, (Played{{"coin", 0.25f, true, false}, {"hit", 0.5f, true, false}, {"coin", 0, true, false}}))
      << "one-shots never loop, and a silent source still plays";
  EXPECT_EQ(backend.volumes, (std::vector<float>{0, 1})) << "volumes are clamped to 0..1";
  EXPECT_EQ(backend.stops, 0) << "a one-shot does not stop what plays";
}

TEST_F(Audio, PlayRestartsAndAShortClipEnds) {
  eng::AudioSource* s = Source(Clip("jingle", 0.5f), false, false);
  s->Play();
  s->Play();
  EXPECT_EQ(backend.played.size(), 2u);
  EXPECT_EQ(backend.stops, 1) << "the second play replaces the first";
  EXPECT_TRUE(s->isPlaying());
  // Game time, not real time: 0.6 seconds pass the clip's length of 0.5, and no backend call is
  // needed for the source to count as finished.
  engine.RunForGameSeconds(0.6);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(Audio, SwitchingTheObjectOffStopsItsSound) {
  eng::AudioSource* s = Source(Clip("music"), true, true);
  s->object().SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(backend.stops, 1);
  s->object().SetActive(true);
  EXPECT_EQ(backend.played.size(), 2u) << "play on awake runs at every enable";
}

TEST_F(Audio, TheDefaultBackendRecordsPlays) {
  eng::AudioBackend::SetDevice(nullptr);
  // The default backend outlives a single test and may already hold plays, so the test compares
  // against the count before its own.
  eng::AudioBackend& recording = eng::AudioBackend::Current();
  size_t before = recording.played.size();
  Source(Clip("music"), true, true);
  ASSERT_EQ(recording.played.size(), before + 1);
  EXPECT_EQ(recording.played.back().clip, "music");
}

}  // namespace
