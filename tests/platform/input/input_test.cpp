// Input: per-frame pointer and key flags, key names, scripted input files.
#include "platform/core/engine.h"
#include "platform/input/input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using eng::InputModule;
using eng::Key;
using eng::ScriptedInput;

// What one behaviour saw of the primary pointer and the space key, frame by frame.
class InputProbe : public eng::BehaviourOf<InputProbe> {
 public:
  // One entry per Update, an empty string for a frame in which nothing was seen, so comparing
  // whole lists also checks how many frames ran.
  std::vector<std::string> frames;
  void Update() override {
    // The flags are joined in this fixed order, each with a trailing space; the expected strings
    // must keep both.
    std::string seen;
    if (eng::Input::GetMouseButtonDown(0)) seen += "down ";
    if (eng::Input::GetMouseButton(0)) seen += "held ";
    if (eng::Input::GetMouseButtonUp(0)) seen += "up ";
    if (eng::Input::GetKeyDown(Key::Space)) seen += "space-down ";
    if (eng::Input::GetKey(Key::Space)) seen += "space-held ";
    frames.push_back(seen);
  }
};

class InputTest : public testing::Test {
 protected:
  eng::Engine engine;
  InputProbe* first = nullptr;
  InputProbe* second = nullptr;

  InputTest() {
    // With frames of 0.1 s, frame n ends at n × 0.1 s, which lets a script's times be matched to
    // frames by hand.
    engine.SetFixedFrameTime(0.1f);
    first = engine.scene().CreateObject("First")->AddBehaviour<InputProbe>();
    // Two probes read the same flags in each frame, so a flag that its first reader used up would
    // be missing from the second list.
    second = engine.scene().CreateObject("Second")->AddBehaviour<InputProbe>();
  }
};

TEST_F(InputTest, PressesAndReleasesLastForTheFrameThatFollowsThem) {
  InputModule& input = InputModule::Get();
  input.PointerDown(0, 10, 20);
  input.KeyDown(Key::Space);
  engine.RunFrames(1);
  input.KeyDown(Key::Space);  // auto-repeat while held is not a new press
  engine.RunFrames(1);
  input.PointerUp(0, 30, 40);
  input.KeyUp(Key::Space);
  // Two frames: the first shows the release, the second must add an empty string, which proves
  // that the release lasts one frame only.
  engine.RunFrames(2);
  input.PointerDown(0, 5, 5);  // a tap shorter than a frame shows both edges
  input.PointerUp(0, 5, 5);
  engine.RunFrames(1);

  // Five entries for the 1 + 1 + 2 + 1 frames run above. The second has no "space-down" in spite
  // of the repeated KeyDown, and the tap of the last frame shows no "held", as the button is
  // already up when the frame runs.
  const std::vector<std::string> expected{"down held space-down space-held ", "held space-held ", "up ", "",
                                          "down up "};
  EXPECT_EQ(first->frames, expected);
  EXPECT_EQ(second->frames, expected);
  EXPECT_EQ(eng::Input::mousePosition(), (eng::Vec3{5, 5, 0}));
}

TEST_F(InputTest, ScreenSizeAndMultiTouchSwitch) {
  EXPECT_EQ(eng::Screen::width(), 750);
  EXPECT_EQ(eng::Screen::height(), 1334);
  InputModule::Get().SetScreenSize(1080, 1920);
  EXPECT_EQ(eng::Screen::width(), 1080);
  EXPECT_EQ(eng::Screen::height(), 1920);
  EXPECT_TRUE(eng::Input::multiTouchEnabled());
  eng::Input::SetMultiTouchEnabled(false);
  EXPECT_FALSE(eng::Input::multiTouchEnabled());
}

TEST(InputKeys, NamesRoundTrip) {
  // Key::Count ends the loop and is also the answer for an unknown name, so a key whose name can't
  // be read back fails here under its own name.
  for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
    Key k = static_cast<Key>(i);
    EXPECT_EQ(eng::KeyFromName(eng::KeyName(k)), k) << eng::KeyName(k);
  }
  EXPECT_STREQ(eng::KeyName(Key::Alpha1), "1");
  EXPECT_EQ(eng::KeyFromName("Space"), Key::Space);
  EXPECT_EQ(eng::KeyFromName("Q"), Key::Count);
  // Names are matched with their case: "Space" is a key, "space" is not.
  EXPECT_EQ(eng::KeyFromName("space"), Key::Count);
}

// ---- Scripted input ----------------------------------------------------------------

TEST(ScriptedInputParse, ReadsEveryEventKindAndSkipsComments) {
  // Seven lines that give five events: the comment line and the blank one give none, and the move
  // must survive a comment behind it and a carriage return. The last two share the time 1, which
  // is allowed, since only a time earlier than the one before is an error.
  const std::string text =
      "# a drag across the screen\n"
      "0.5 down 100 200\n"
      "\n"
      "0.6 move 150.5 200   # halfway\r\n"
      "0.7 up 200 200\n"
      "1 key Space\n"
      "1 screen 1080 1920\n";
  std::vector<ScriptedInput::Event> events;
  std::string error;
  ASSERT_TRUE(ScriptedInput::Parse(text, events, error)) << error;
  using Kind = ScriptedInput::Event::Kind;
  // An ASSERT, because the lines below index the list up to 4.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].kind, Kind::Down);
  EXPECT_DOUBLE_EQ(events[0].time, 0.5);
  EXPECT_EQ(events[0].x, 100);
  EXPECT_EQ(events[0].y, 200);
  EXPECT_EQ(events[1].kind, Kind::Move);
  EXPECT_EQ(events[1].x, 150.5f);
  EXPECT_EQ(events[2].kind, Kind::Up);
  EXPECT_EQ(events[3].kind, Kind::Key);
  EXPECT_EQ(events[3].key, Key::Space);
  EXPECT_EQ(events[4].kind, Kind::Screen);
  EXPECT_EQ(events[4].width, 1080);
  EXPECT_EQ(events[4].height, 1920);
}

TEST(ScriptedInputParse, BadLinesAreNamedWithWhatWasExpected) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"soon down 1 2", "line 1: expected a time in seconds, got 'soon'"},
      {"0.1 down 1 2\n0.2", "line 2: expected an event (down, move, up, key or screen) after the time"},
      {"0.1 tap 1 2", "line 1: unknown event 'tap' (expected down, move, up, key or screen)"},
      {"# header\n0.1 down 1", "line 2: expected <x> <y> in pixels after 'down'"},
      {"0.1 move 1 y", "line 1: expected <x> <y> in pixels after 'move'"},
      {"0.1 key", "line 1: expected a key name after 'key'"},
      {"0.1 key Q", "line 1: unknown key 'Q'"},
      {"0.1 screen 1080 0", "line 1: expected a positive <width> <height> after 'screen'"},
      {"0.1 screen 10.5 20", "line 1: expected a positive <width> <height> after 'screen'"},
      {"0.1 up 1 2 3", "line 1: unexpected '3' after the event"},
      {"0.5 down 1 2\n0.2 up 1 2", "line 2: time 0.2 is earlier than the event before it"},
  };
  for (const Case& c : cases) {
    // The list starts with one event in it, so Parse has to fail on a list that isn't empty; what
    // it leaves in there is not checked.
    std::vector<ScriptedInput::Event> events{ScriptedInput::Event{}};
    std::string error;
    EXPECT_FALSE(ScriptedInput::Parse(c.text, events, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST_F(InputTest, ScriptedEventsArriveInTheFirstFrameThatReachesThem) {
  auto* script = engine.AddModule<ScriptedInput>();
  std::vector<ScriptedInput::Event> events;
  std::string error;
  ASSERT_TRUE(ScriptedInput::Parse("0.05 down 10 20\n0.3 up 30 40\n0.3 key Space\n0.4 screen 1080 1920\n", events,
                                   error));
  script->SetEvents(events);
  engine.RunFrames(2);  // frames end at 0.1 and 0.2 s
  EXPECT_EQ(eng::Input::mousePosition(), (eng::Vec3{10, 20, 0}));
  engine.RunFrames(1);  // 0.3 s
  EXPECT_EQ(eng::Input::mousePosition(), (eng::Vec3{30, 40, 0}));
  // The screen event at 0.4 is still to come, so the script isn't finished though three of its
  // four events have been handed over.
  EXPECT_FALSE(script->Finished());
  engine.RunFrames(1);  // 0.4 s
  EXPECT_TRUE(script->Finished());
  EXPECT_EQ(eng::Screen::width(), 1080);
  // The empty fourth entry shows that a scripted key is a tap: Space is held in the frame of its
  // event and no longer in the next, without a line in the script to release it.
  EXPECT_EQ(first->frames, (std::vector<std::string>{"down held ", "held ", "up space-down space-held ", ""}));
}

TEST(ScriptedInputParse, ABadWordIsQuotedCutShort) {
  // The text is a std::string because one case holds null bytes; that one is built with its
  // length, 6, as a plain literal would end at its first null. Expected messages show control and
  // stray bytes as \x and two digits, while the last three bytes of the key case, a whole UTF-8
  // character, stay as they are.
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"0.1 " + std::string(1u << 20, 'k') + " 1 2",
       "line 1: unknown event 'kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...' (expected down, move, up, key or screen)"},
      {std::string("0.1 key \x01\xff\x7f\xe5\x88\xb0"), "line 1: unknown key '\\x01\\xff\\x7f\xe5\x88\xb0'"},
      {std::string("\0\0\x89PNG", 6), "line 1: expected a time in seconds, got '\\x00\\x00\\x89PNG'"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptedInput::Event> events;
    std::string error;
    EXPECT_FALSE(ScriptedInput::Parse(c.text, events, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(InputTest, AScriptedScreenKeepsItsSizeToThePixel) {
  auto* script = engine.AddModule<ScriptedInput>();
  std::vector<ScriptedInput::Event> events;
  std::string error;
  // 2147483647 as a float is 2147483648, one past every int.
  ASSERT_TRUE(ScriptedInput::Parse("0 screen 2147483647 2147483647\n", events, error)) << error;
  script->SetEvents(events);
  // The event is due at time 0, so the first frame already delivers it.
  engine.RunFrames(1);
  EXPECT_EQ(eng::Screen::width(), 2147483647);
  EXPECT_EQ(eng::Screen::height(), 2147483647);
}

TEST(ScriptedInputLoad, ReadsAFileAndReportsOneThatIsMissing) {
  eng::Engine engine;
  auto* script = engine.AddModule<ScriptedInput>();
  std::string error;
  EXPECT_FALSE(script->Load("no_such_input_script.txt", error));
  EXPECT_EQ(error, "cannot open no_such_input_script.txt: expected a readable file (there is none)");

  const char* path = "scripted_input_load_test.txt";
  // The stream is a temporary that closes at the end of this statement, so the text is in the file
  // before Load opens it.
  std::ofstream(path) << "0 down 1 2\n0 up 1 2\n";
  EXPECT_TRUE(script->Load(path, error)) << error;
  // The file can go at once: the frame below still plays both events, so Load has read them all
  // into memory.
  std::remove(path);
  // Both events are due at time 0, yet Load itself delivers nothing; it takes a frame to do so.
  EXPECT_FALSE(script->Finished());
  engine.RunFrames(1);
  EXPECT_TRUE(script->Finished());
}

// As an editor on another system may save it, and no bigger than a script
// can sensibly be: a huge one, a pipe or a device is refused before it is read.
TEST(ScriptedInputLoad, AByteOrderMarkIsSkippedAndAFileTooBigOrNotRegularIsRefused) {
  eng::Engine engine;
  auto* script = engine.AddModule<ScriptedInput>();
  std::string error;
  const char* path = "scripted_input_bom_test.txt";
  // The mark is a literal of its own because a hex escape takes in every hex digit that follows:
  // joined to the text, \xBF would swallow the "0" of "0 down".
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" << "0 down 1 2\n0 up 1 2\n";
  EXPECT_TRUE(script->Load(path, error)) << error;

  // One byte past the limit, and all of it a single comment that would parse to no events, so only
  // the size can be the reason to refuse it.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      << std::string(ScriptedInput::MAX_SCRIPT_BYTES + 1, '#');
  EXPECT_FALSE(script->Load(path, error));
  EXPECT_NE(error.find("a file of at most 8 MiB"), std::string::npos) << error;
  std::remove(path);

  // /dev/zero never comes to an end, so a Load that read up to the end of the file first would not
  // return.
  EXPECT_FALSE(script->Load("/dev/zero", error));
  EXPECT_NE(error.find("a regular file"), std::string::npos) << error;
}

TEST(ScriptedInputParse, CoordinatesPastTheFloatRangeAreALineError) {
  std::vector<eng::ScriptedInput::Event> events;
  std::string error;
  EXPECT_FALSE(eng::ScriptedInput::Parse("0 screen 100 100\n0.5 down 1e300 5\n", events, error));
  EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
}

}  // namespace
