// Real sound through OpenAL Soft, on its silent "null" driver and on its wave
// writer, which mixes into a file we can read back. Each case opens its own
// driver in a fresh process (see tests/fresh_process.h).
#include <gtest/gtest.h>

#include "tests/fresh_process.h"

#ifndef TWOTONE_OPENAL

// A build without OpenAL still reports one skipped test, so the gap shows in the results.
TEST(OpenALAudio, NeedsOpenAL) { GTEST_SKIP() << "built without OpenAL"; }

#else

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/audio/openal_audio.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A 440 Hz sine at 22050 samples a second with a peak of 0.8, loud enough for the wave test to
// tell from silence. The sample count is cut to a whole number: 0.05 seconds give 1102.
eng::AudioClipPtr Tone(const char* name, float seconds) {
  auto c = std::make_shared<eng::AudioClip>();
  c->name = name;
  c->sampleRate = 22050;
  c->samples.resize(static_cast<size_t>(seconds * c->sampleRate));
  for (size_t i = 0; i < c->samples.size(); ++i) c->samples[i] = 0.8f * std::sin(i * 2 * 3.14159265f * 440 / 22050);
  c->length = seconds;
  return c;
}

// Unlike a clone of a template, this object is live before its clip is set, so the cases start the
// sound themselves with Play or PlayOneShot.
eng::AudioSource* Source(eng::Engine& engine, eng::AudioClipPtr clip, bool loop) {
  auto* s = engine.scene().CreateObject("player")->AddBehaviour<eng::AudioSource>();
  s->clip = std::move(clip);
  s->loop = loop;
  return s;
}

// Makes the backend current for a case and puts the recording one back.
struct Installed {
  explicit Installed(eng::AudioBackend& b) { eng::AudioBackend::SetDevice(&b); }
  ~Installed() { eng::AudioBackend::SetDevice(nullptr); }
};

std::unique_ptr<eng::OpenALAudio> OpenNull(int oneShotVoices = eng::OpenALAudio::ONE_SHOT_VOICES) {
  // Must come before Open, since OpenAL Soft reads the variable as it starts up. The last argument
  // overwrites a value inherited from the shell.
  setenv("ALSOFT_DRIVERS", "null", 1);
  return eng::OpenALAudio::Open(oneShotVoices);
}

// The cases run in a child process, so they report through the returned text instead of gtest's
// macros.
std::string PlayStopAndVolumeOnTheNullDriver() {
  auto audio = OpenNull();
  if (!audio) return "the null driver did not open\n";
  ChildChecks check;
  {
    // Declared before the engine, so on leaving the block the engine and its sources go first,
    // while the backend they played on is still current.
    Installed installed(*audio);
    eng::Engine engine;
    auto music = Tone("music", 0.05f), coin = Tone("coin", 0.05f), hit = Tone("hit", 1);
    eng::AudioSource* bgm = Source(engine, music, true);
    eng::AudioSource* sfx = Source(engine, nullptr, false);
    bgm->Play();
    sfx->PlayOneShot(coin);
    sfx->PlayOneShot(hit, 0.5f);
    check(audio->IsPlaying(*music) && audio->IsPlaying(*coin) && audio->IsPlaying(*hit), "all three sound at once");

    // The 50 ms coin must be over by now, while the one-second hit still has most of its length
    // left. The music is as short as the coin and sounds on only because it loops.
    std::this_thread::sleep_for(150ms);  // three times the short clips' length
    audio->Update();
    check(audio->IsPlaying(*music), "the loop goes round");
    check(!audio->IsPlaying(*coin), "the short one-shot has ended");

    // The source keeps this volume through Stop, so the music's second play is recorded at 0.25
    // and not at 1.
    bgm->SetVolume(0.25f);
    sfx->SetVolume(0);
    bgm->Stop();
    check(!audio->IsPlaying(*music), "Stop ends the main clip");
    check(audio->IsPlaying(*hit), "a one-shot outlives its source's Stop");
    bgm->Play();
    check(audio->IsPlaying(*music), "a stopped source plays again");

    using Played = std::vector<eng::AudioBackend::Played>;
    check(audio->played == Played{{"music", 1, false, true},
                                  {"coin", 1, true, false},
                                  {"hit", 0.5f, true, false},
                                  {"music", 0.25f, false, true}},
          "the record is the recording backend's");
  }
  // Asked after the engine is gone, so errors raised while its sources are torn down count too.
  check(audio->errorCount() == 0, "OpenAL reported " + std::to_string(audio->errorCount()) + " errors");
  return check.Failures();
}

std::string OneShotsShareAPoolAndTheOldestIsCut() {
  // Two voices make the pool easy to fill. First and blip take both; blip ends during the sleep
  // and second gets its voice, so first plays on. Third then finds both busy and cuts first, which
  // started before second.
  auto audio = OpenNull(2);
  if (!audio) return "the null driver did not open\n";
  ChildChecks check;
  Installed installed(*audio);
  eng::Engine engine;
  auto first = Tone("first", 1), blip = Tone("blip", 0.04f), second = Tone("second", 1), third = Tone("third", 1);
  eng::AudioSource* sfx = Source(engine, nullptr, false);
  sfx->PlayOneShot(first);
  sfx->PlayOneShot(blip);
  std::this_thread::sleep_for(150ms);
  audio->Update();
  sfx->PlayOneShot(second);
  check(audio->IsPlaying(*first) && audio->IsPlaying(*second), "a finished one-shot's voice is taken first");
  sfx->PlayOneShot(third);
  check(!audio->IsPlaying(*first), "with every voice busy the oldest one-shot is cut");
  check(audio->IsPlaying(*second) && audio->IsPlaying(*third), "the newer ones keep playing");
  check(audio->errorCount() == 0, "OpenAL reported errors");
  return check.Failures();
}

std::string NoDeviceIsLoggedOnce() {
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
  eng::LogCapture log;
  // The second Open fails like the first but must not add a line to the log, hence the count of
  // one below.
  bool none = !eng::OpenALAudio::Open() && !eng::OpenALAudio::Open();
  ChildChecks check;
  check(none, "no device opens");
  check(log.Count("Audio: no sound device, playing silently") == 1, "the missing device is logged once");
  return check.Failures();
}

// The mix as floats, every channel interleaved; empty when the file is not a WAV we know.
struct Wave {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;
};

template <class T>
T ReadAt(const std::string& bytes, size_t at) {
  T v{};
  // A read past the end gives zero, so a cut-off header yields zeros rather than stray memory.
  // memcpy is used because a value in the file need not be aligned for its type.
  if (at + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + at, sizeof v);
  return v;
}

Wave ReadWave(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  Wave w;
  if (bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return w;
  int format = 0, bits = 0;
  // After the 12-byte RIFF header come chunks, each a 4-byte name, a 4-byte size and the body.
  // Chunks other than these two are stepped over.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    std::string id = bytes.substr(at, 4);
    uint32_t size = ReadAt<uint32_t>(bytes, at + 4);
    size_t body = at + 8;
    if (id == "fmt ") {
      format = ReadAt<uint16_t>(bytes, body);
      w.channels = ReadAt<uint16_t>(bytes, body + 2);
      w.rate = static_cast<int>(ReadAt<uint32_t>(bytes, body + 4));
      bits = ReadAt<uint16_t>(bytes, body + 14);
      if (format == 0xFFFE) format = ReadAt<uint16_t>(bytes, body + 24);  // extensible: the sub-format's tag
    } else if (id == "data") {
      // The size in the header may claim more than the file holds, so it is cut to the bytes that
      // are there.
      size = std::min<size_t>(size, bytes.size() - body);
      // A data chunk met before any format chunk has bits at 0, matches neither sample kind and
      // returns an empty Wave, so the loop cannot stand still on a step of zero.
      for (size_t i = body; i + bits / 8 <= body + size; i += bits / 8) {
        if (format == 1 && bits == 16) w.samples.push_back(ReadAt<int16_t>(bytes, i) / 32768.f);
        else if (format == 3 && bits == 32) w.samples.push_back(ReadAt<float>(bytes, i));
        else return {};
      }
    }
    // RIFF pads chunks to an even length without counting the pad byte: a size of 5 moves on by 6.
    at = body + size + (size & 1);
  }
  return w;
}

// The range is cut at the end of the samples, and an empty range gives 0.
float Peak(const std::vector<float>& s, size_t from, size_t to) {
  float peak = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) peak = std::max(peak, std::abs(s[i]));
  return peak;
}

// A scratch folder of the child's own: the child never returns to clean up after the case.
struct ScratchDir {
  // The random number keeps runs at the same time out of each other's folders.
  fs::path path = fs::temp_directory_path() / ("twotone-wave-" + std::to_string(std::random_device{}()));
  ScratchDir() { fs::create_directories(path); }
  ~ScratchDir() {
    // With an error code remove_all reports a failed removal there instead of throwing out of a
    // destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string TheWaveWriterHearsTheClipUntilTheVolumeDrops() {
  ScratchDir scratch;
  const fs::path& dir = scratch.path;
  fs::path out = dir / "out.wav", conf = dir / "alsoft.conf";
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // Open reads them.
  std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << out.string() << "\n";
  // The variable would take precedence over the drivers line in the settings file.
  unsetenv("ALSOFT_DRIVERS");
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  auto audio = eng::OpenALAudio::Open();
  if (!audio) return "the wave writer did not open\n";
  {
    Installed installed(*audio);
    eng::Engine engine;
    eng::AudioSource* s = Source(engine, Tone("music", 0.1f), true);
    s->Play();
    std::this_thread::sleep_for(250ms);
    s->SetVolume(0);
    std::this_thread::sleep_for(150ms);
  }
  // Read now, because the backend is gone after the reset below.
  int errors = audio->errorCount();
  audio.reset();  // closing the device completes the file
  Wave w = ReadWave(out);
  ChildChecks check;
  check(errors == 0, "OpenAL reported errors");
  check(w.channels > 0 && w.rate > 0 && !w.samples.empty(), "a readable WAV file with samples");
  if (!w.samples.empty()) {
    // The last 50 ms, well inside the 150 ms played at volume 0. Multiplying by the channels after
    // the cast keeps whole frames: 48000 Hz in stereo gives 2400 * 2 = 4800 floats.
    size_t tail = static_cast<size_t>(0.05 * w.rate) * w.channels;
    size_t n = w.samples.size();
    check(Peak(w.samples, 0, n) > 0.1f, "the clip is heard");
    // n > tail comes first because both are unsigned: with a shorter recording n - tail would wrap
    // round to a huge index.
    check(n > tail && Peak(w.samples, n - tail, n) < 1e-3f, "volume 0 silences the playing loop at once");
  }
  return check.Failures();
}

class OpenALAudioTest : public FreshProcessTest {};

TEST_F(OpenALAudioTest, PlaysLoopsAndOneShotsStopsAndChangesVolumeOnTheNullDriver) {
  EXPECT_IN_FRESH_PROCESS(PlayStopAndVolumeOnTheNullDriver());
}

TEST_F(OpenALAudioTest, OneShotsShareAPoolAndTheOldestIsCut) {
  EXPECT_IN_FRESH_PROCESS(OneShotsShareAPoolAndTheOldestIsCut());
}

TEST_F(OpenALAudioTest, NoDeviceGivesNoBackendAndOneLogLine) { EXPECT_IN_FRESH_PROCESS(NoDeviceIsLoggedOnce()); }

TEST_F(OpenALAudioTest, TheWaveWriterRecordsTheMix) {
  EXPECT_IN_FRESH_PROCESS(TheWaveWriterHearsTheClipUntilTheVolumeDrops());
}

}  // namespace

#endif
