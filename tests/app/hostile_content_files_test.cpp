// Model and animator files as hostile input, through the content check the
// game runs at start-up: a pipe, a device, a huge file, a buffer that leads
// out of the content folder, and values only the game knows it cannot take.
// Each is named once, at its file; none may hang the check or eat memory,
// so each check runs in a child process with a deadline.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/game_session.h"
#include "tests/app/content_copy.h"

namespace {

namespace fs = std::filesystem;

// The problems CheckContent finds in `dir`, one a line, or why it did not
// finish: it runs in a child with `seconds` to do it in.
std::string CheckWithin(const std::string& dir, int seconds) {
  int out[2];
  if (pipe(out) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    close(out[0]);
#if !defined(__SANITIZE_ADDRESS__)
    // A reader that never stops must fail here, not take the machine's memory.
    rlimit memory{size_t{4} << 30, size_t{4} << 30};
    setrlimit(RLIMIT_AS, &memory);
#endif
    std::string text;
    for (const std::string& p : CheckContent(dir)) text += p + "\n";
    for (size_t done = 0; done < text.size();) {
      ssize_t n = write(out[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    std::_Exit(0);
  }
  close(out[1]);
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  for (;;) {
    char buffer[4096];
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
    if (waitpid(child, &status, WNOHANG) == child) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      close(out[0]);
      return "the check did not finish in " + std::to_string(seconds) + " s";
    }
    if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  fcntl(out[0], F_SETFL, 0);  // the child has gone: read what is left to the end
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the check died:\n" + text;
  return text;
}

// A one-triangle .gltf whose buffer is the file `bin` beside it.
std::string TriangleWithBufferFile(const std::string& bin) {
  return R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0}],
  "meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],
  "buffers":[{"byteLength":36,"uri":")" + bin + R"("}],
  "bufferViews":[{"buffer":0,"byteLength":36}],
  "accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}]})";
}

struct FileCase {
  const char* what;
  std::function<void(const ContentCopy&)> make;
  std::string says;  // a line of the check's output
};

TEST(HostileContentFiles, EachIsNamedAtItsFileWithoutHangingOrFillingMemory) {
  const fs::path outside = fs::temp_directory_path() / ("twotone-outside-" + std::to_string(getpid()) + ".bin");
  std::ofstream(outside, std::ios::binary) << std::string(36, '\0');
  const FileCase cases[] = {
      {"a pipe named like a model", [](const ContentCopy& c) { mkfifo(c.path("models/extra.glb").c_str(), 0600); },
       "models/extra.glb: /: a regular file (this is a folder, a pipe or a device)"},
      {"a pipe named like an animator",
       [](const ContentCopy& c) { mkfifo(c.path("animators/Extra.json").c_str(), 0600); },
       "animators/Extra.json: /: a regular file (this is a folder, a pipe or a device)"},
      {"a pipe as a model's buffer",
       [](const ContentCopy& c) {
         c.WriteText("models/extra.gltf", TriangleWithBufferFile("extra.bin"));
         mkfifo(c.path("models/extra.bin").c_str(), 0600);
       },
       "models/extra.gltf: /: buffer \"extra.bin\": a regular file (this is a folder, a pipe or a device)"},
      {"an animator linked to an endless device",
       [](const ContentCopy& c) { fs::create_symlink("/dev/zero", c.path("animators/Extra.json")); },
       "animators/Extra.json: /: a regular file (this is a folder, a pipe or a device)"},
      {"an animator of more than 4 MiB",
       [](const ContentCopy& c) { c.WriteText("animators/Extra.json", "{" + std::string(5 << 20, ' ') + "}"); },
       "animators/Extra.json: /: a file of at most 4 MiB (this one has 5242882 bytes)"},
      {"a model's buffer linked to a file outside the content folder",
       [&outside](const ContentCopy& c) {
         c.WriteText("models/extra.gltf", TriangleWithBufferFile("extra.bin"));
         fs::create_symlink(outside, c.path("models/extra.bin"));
       },
       "models/extra.gltf: /: a file inside the content folder (\"extra.bin\" leads outside it)"},
      {"an animator key written twice",
       [](const ContentCopy& c) {
         std::string text = c.ReadText("animators/Person.json");
         text.replace(text.find("\"model\""), 0, "\"model\": \"boss\", ");
         c.WriteText("animators/Person.json", text);
       },
       "animators/Person.json: /model: each key once in its object (\"model\" is written again here)"},
      {"an event argument past the game's whole numbers",
       [](const ContentCopy& c) { c.Patch("animators/Boss.json", "/layers/0/states/1/events/0/argument", 2.2e9); },
       "animators/Boss.json: /layers/0/states/1/events/0/argument: a whole number from -2147483648 to 2147483647 "
       "for \"Boss.bossIdle\" (found 2200000000.0)"},
      {"an event argument past every int",
       [](const ContentCopy& c) { c.Patch("animators/Boss.json", "/layers/0/states/1/events/0/argument", 3e38); },
       "animators/Boss.json: /layers/0/states/1/events/0/argument: a whole number from -2147483648 to 2147483647 "
       "for \"Boss.bossIdle\" (found 3e+38)"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    ContentCopy content;
    c.make(content);
    const std::string found = CheckWithin(content.dir(), 60);
    EXPECT_NE(found.find(c.says + "\n"), std::string::npos) << found;
    EXPECT_EQ(found.find(c.says + "\n"), found.rfind(c.says + "\n")) << "named once:\n" << found;
  }
  fs::remove(outside);
}

}  // namespace
