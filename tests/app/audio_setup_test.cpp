// Which backend a run of the game gets: the sound card when sound is asked
// for and a device opens, the recording backend otherwise, and the recording
// one again once the run is over.
#include "app/audio_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/log.h"
#include "tests/fresh_process.h"

namespace {

constexpr const char* NO_DEVICE = "Audio: no sound device, playing silently";

eng::AudioBackend* Recording() {
  static eng::AudioBackend* recording = &eng::AudioBackend::Current();  // nothing installed at first use
  return recording;
}

std::string InstallWith(const char* driver, bool expectSound) {
  Recording();
  setenv("ALSOFT_DRIVERS", driver, 1);
  ChildChecks check;
  eng::LogCapture log;
  {
    InstalledAudio audio = InstallAudio(true);
    check(audio.audible() == expectSound, expectSound ? "the device plays" : "the run is silent");
    check((&eng::AudioBackend::Current() != Recording()) == expectSound, "the backend in use matches");
    check(log.Count(NO_DEVICE) == (expectSound ? 0 : 1), "a missing device is logged once");
  }
  check(&eng::AudioBackend::Current() == Recording(), "the recording backend is back after the run");
  return check.Failures();
}

class AudioSetup : public FreshProcessTest {};

TEST_F(AudioSetup, SoundOffNeverTouchesADevice) {
  Recording();
  eng::LogCapture log;
  {
    InstalledAudio audio = InstallAudio(false);
    EXPECT_FALSE(audio.audible());
    EXPECT_EQ(&eng::AudioBackend::Current(), Recording());
  }
  EXPECT_FALSE(log.Contains(NO_DEVICE));
}

TEST_F(AudioSetup, NoDeviceFallsBackToTheRecordingBackend) {
  EXPECT_IN_FRESH_PROCESS(InstallWith("no-such-driver", false));
}

TEST_F(AudioSetup, ADeviceIsInstalledForTheRunOnly) {
#ifndef TWOTONE_OPENAL
  GTEST_SKIP() << "built without OpenAL";
#endif
  EXPECT_IN_FRESH_PROCESS(InstallWith("null", true));
}

}  // namespace
