/*
 * Checks how the device helper sorts a portrait screen by height divided by width, and which
 * platforms it counts as the editor. Each screen size goes in twice, once as arguments and once
 * through the input module, and both routes must agree. The class limits 1.4, 1.8 and 2.2 are
 * exclusive, so a ratio exactly on one of them is Normal.
 */
#include "game/devtools/device_info.h"

#include <gtest/gtest.h>

#include "platform/host/device.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"

namespace {

TEST(DeviceInfo, TheScreenShapeFollowsTheHeightToWidthRatio) {
  struct Case {
    int width;
    int height;
    DeviceType expected;
  };
  const Case cases[] = {
      {1080, 1920, DeviceType::Normal},        // 1.78
      {1125, 2436, DeviceType::iPhoneX},       // 2.17
      {1536, 2048, DeviceType::iPad},          // 1.33
      {1000, 1800, DeviceType::Normal},        // exactly 1.8: no class takes it
      {1000, 1400, DeviceType::Normal},        // exactly 1.4
      {1000, 2200, DeviceType::Normal},        // exactly 2.2
      {1080, 2160, DeviceType::AndroidNarrow}, // 2.0
      {1080, 2400, DeviceType::SuperNarrow},   // 2.22
      {1000, 1000, DeviceType::Normal},        // square
      {1920, 1080, DeviceType::Normal},        // landscape
      {750, 1334, DeviceType::Normal},
      {0, 1334, DeviceType::Normal},           // no screen yet
  };
  eng::Engine engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(DeviceInfo::Classify(c.width, c.height), c.expected);
    // CurrentDevice takes no arguments and reads the size set here, so this must come before the
    // call.
    eng::InputModule::Get().SetScreenSize(c.width, c.height);
    EXPECT_EQ(DeviceInfo::CurrentDevice(), c.expected);
  }
}

TEST(DeviceInfo, OnlyTheAuthoringToolsOfTheDesktopsCountAsTheEditor) {
  using P = eng::RuntimePlatform;
  struct Case {
    P platform;
    bool editor;
  };
  const Case cases[] = {{P::LinuxEditor, true},   {P::WindowsEditor, true}, {P::OSXEditor, true},
                        {P::LinuxPlayer, false},  {P::Android, false},      {P::IPhonePlayer, false},
                        {P::WebGLPlayer, false}};
  for (const Case& c : cases) {
    eng::Application::SetPlatform(c.platform);
    EXPECT_EQ(DeviceInfo::IsEditor(), c.editor) << static_cast<int>(c.platform);
  }
  // The platform is static and outlives the loop, so it is reset for the tests that follow.
  eng::Application::Reset();
}

}  // namespace
