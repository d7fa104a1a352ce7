// recognise's waits as a separate process against a stage of this one: the answer line, the exit
// statuses (0 happened, 1 timed out, 2 an error with one line on stderr); then the examples of
// docs/waits.md marked windows-example, each against the scene the page describes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/win32/support/child_process.hpp"
#include "tests/win32/waits/stage.hpp"

namespace {

using namespace wait_test;

using child_process::quoted;
using child_process::windowsPath;

// Like child_process::Ran, 999 meaning not started, but its texts hold no CR.
struct Ran {
  DWORD status = 999;
  std::string out, err;
};

// Runs a command line in a directory, its stdout and stderr kept apart, lines ending in LF.
Ran run(const std::string& commandLine, const std::string& directory = "") {
  // No meanwhile callback: each stage pumps its own messages on its own thread, so this thread can
  // block in the wait.
  const child_process::Ran ran = child_process::run(commandLine, directory);
  // The 999 still goes back, so the caller's status checks fail too.
  if (ran.status == 999) ADD_FAILURE() << "cannot start " << commandLine;
  Ran result{ran.status, {}, {}};
  // Every CR is dropped, so "2 21 40\r\n" compares equal to "2 21 40\n".
  for (const char c : ran.out)
    if (c != '\r') result.out += c;
  for (const char c : ran.err)
    if (c != '\r') result.err += c;
  return result;
}

Ran recognise(const std::string& arguments, const std::string& directory = "") {
  // The program's Unix path becomes a Z: path, quoted so a space in it stays within one argument.
  return run(quoted(windowsPath(RECOGNISE_EXE)) + " " + arguments, directory);
}

std::string hexHandle(HWND window) {
  char text[32];
  // Uppercase hex after 0x, the form --window is given here, e.g. 0x1A2B.
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
  return text;
}

std::string tempFile(const std::string& name, const tamblin::ByteArray& bytes) {
  char directory[MAX_PATH];
  GetTempPathA(MAX_PATH, directory);
  // The process id in the name keeps test programs running side by side from writing over each
  // other's files.
  const std::string path = std::string(directory) + "tamblin-wait-" + std::to_string(GetCurrentProcessId()) + "-" + name;
  // Binary, so the BMP bytes from makeBitmapImage reach the file unchanged.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

const tamblin::ByteArray kNeedleA = needlePicture(16, 10, 1);
const tamblin::ByteArray kNeedleB = needlePicture(12, 8, 2);

TEST(WaitTool, AnswersAndStatuses) {
  const std::string a = tempFile("a.bmp", kNeedleA), b = tempFile("b.bmp", kNeedleB);
  Stage stage(300, 300, 200, 120);
  const std::string window = " --window " + hexHandle(stage.window());

  // A appears at 400 ms at (20, 30) while recognise is already waiting; with b given first, A is
  // needle 2, at x 20 + 1 and y 30 + 10.
  stage.play({{400, [](Stage& s) { s.show(Look{{{&kNeedleA, 20, 30}}}); }}});
  Ran shown = recognise("wait-image \"" + b + "\" \"" + a + "\"" + window + " --timeout 10 --interval 200");
  EXPECT_EQ(shown.status, 0u) << shown.err;
  EXPECT_EQ(shown.out, "2 21 40\n") << "the second SMALL, counted from 1, at its bottom-left pixel";
  // Waits for the step to have run, so the next, zero-timeout command finds A on screen.
  stage.finish();
  // With one needle given, the index is 1.
  Ran centre = recognise("wait-image \"" + a + "\"" + window + " --whole --anchor centre --timeout 0");
  EXPECT_EQ(centre.status, 0u) << centre.err;
  EXPECT_EQ(centre.out, "1 28 36\n");

  // A wait for gone that times out names the needle still there; one that happens prints nothing.
  Ran still = recognise("wait-image \"" + a + "\" --gone" + window + " --timeout 0.3 --interval 100");
  // Status 1, yet it prints A's place as the wait for gone last saw it.
  EXPECT_EQ(still.status, 1u) << still.err;
  EXPECT_EQ(still.out, "1 21 40\n");
  stage.play({{400, [](Stage& s) { s.show(Look{}); }}});
  // A is hidden at 400 ms, well within the 10 s timeout.
  Ran gone = recognise("wait-image \"" + a + "\" --gone" + window + " --timeout 10 --interval 100");
  EXPECT_EQ(gone.status, 0u) << gone.err;
  EXPECT_EQ(gone.out, "");

  // Nothing comes: status 1, nothing printed.
  Ran timedOut = recognise("wait-image \"" + b + "\"" + window + " --timeout 0.5 --interval 100");
  EXPECT_EQ(timedOut.status, 1u) << timedOut.err;
  EXPECT_EQ(timedOut.out, "");

  // Colours, in screen terms.
  stage.play({{400, [](Stage& s) {
                 Look look;
                 look.block = RECT{50, 60, 53, 62};
                 look.blockColour = RGB(0xFF, 0x00, 0xFF);
                 s.show(look);
               }}});
  // The region is the window's client area on screen, so answers match client points: the block's
  // left column 50 gives 51, its bottom row 61 gives 62; the second colour listed makes index 2.
  Ran colour = recognise("wait-colour 0x0000FF00 0x00FF00FF --x 300 --y 300 --width 200 --height 120 --timeout 10");
  EXPECT_EQ(colour.status, 0u) << colour.err;
  EXPECT_EQ(colour.out, "2 51 62\n");
  // Waits for the colour step to have run before the frames are played.
  stage.finish();

  // A change, then its end.
  std::vector<Stage::Step> frames;
  // Ten recolourings of one block, 50 ms apart from 500 to 950 ms: the change is seen early, and
  // 400 ms of quiet come only after the last.
  for (int i = 0; i < 10; ++i) {
    frames.push_back({500 + 50 * i, [i](Stage& s) {
                        Look look;
                        look.block = RECT{10, 10, 40, 40};
                        look.blockColour = RGB(20 * i, 100, 200 - 10 * i);
                        s.show(look);
                      }});
  }
  stage.play(frames);
  Ran change = recognise("wait-change" + window + " --settle 400 --timeout 10 --interval 100");
  EXPECT_EQ(change.status, 0u) << change.err;
  // frames.size() - 1 is the last frame, 9, whose start the settle must follow by at least 400 ms.
  EXPECT_GE(msBetween(stage.begun(frames.size() - 1), Clock::now()), 400);
  // The frames are over, so nothing changes in 0.3 s and the status is 1.
  Ran unchanged = recognise("wait-change" + window + " --tolerance 10 --share 0.5 --timeout 0.3");
  EXPECT_EQ(unchanged.status, 1u) << unchanged.err;
}

TEST(WaitTool, ErrorsEndWithOneLineAndStatus2) {
  const std::string a = tempFile("a.bmp", kNeedleA);
  Stage stage(300, 300, 200, 120);
  const std::string window = " --window " + hexHandle(stage.window());
  // The window goes at 500 ms of a 20 s wait; the status is 2 and the reason names it gone.
  stage.play({{500, [](Stage& s) { s.destroy(); }}});
  Ran destroyed = recognise("wait-image \"" + a + "\"" + window + " --timeout 20");
  EXPECT_EQ(destroyed.status, 2u);
  EXPECT_NE(destroyed.err.find("is gone"), std::string::npos) << destroyed.err;

  const std::string image = "wait-image \"" + a + "\"";
  // Each of these must end with status 2, nothing on stdout and exactly one line on stderr.
  for (const std::string& arguments : std::vector<std::string>{
           image + " --interval 0 --timeout 1", "wait-change --share 1 --timeout 1", "wait-change --timeout soon",
           "wait-change --timeout -1", image + " --transparent 0xFF00FF", "wait-image --timeout 1",
           "wait-colour red", "wait-change --window 0x1", "wait-change --settle -5",
           image + " --width -4 --timeout 1"}) {
    SCOPED_TRACE(arguments);
    const Ran refused = recognise(arguments);
    EXPECT_EQ(refused.status, 2u);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
  }
}

// The scene of docs/waits.md: a window of 24 x 14 at (100, 200) that shows screen.bmp from 0.5 s,
// blinks its lower button from 3 s to 4 s, and shows only its background from 6 s on.
std::vector<Stage::Step> theScene(const tamblin::ByteArray& screen) {
  // Steps keep a reference to screen, which must outlive the stage playing them; the test's local
  // does.
  std::vector<Stage::Step> steps{{500, [&screen](Stage& s) { s.show(Look{{{&screen, 0, 0}}}); }}};
  // Ten steps 100 ms apart, 3100 to 4000 ms: odd ones cover the button at (14, 10)-(18, 13) in
  // white, even ones show it plain, so the last leaves it plain.
  for (int i = 1; i <= 10; ++i) {
    steps.push_back({3000 + 100 * i, [&screen, i](Stage& s) {
                       Look look{{{&screen, 0, 0}}};
                       if (i % 2 == 1) {
                         look.block = RECT{14, 10, 18, 13};
                         look.blockColour = RGB(0xFF, 0xFF, 0xFF);
                       }
                       s.show(look);
                     }});
  }
  steps.push_back({6000, [](Stage& s) { s.show(Look{}); }});
  return steps;
}

tamblin::ByteArray readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // Read in binary so no byte is translated; a file that cannot be opened gives an empty array.
  return tamblin::ByteArray(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  // Empty parts are dropped: "a||b|" gives a and b, and an empty text gives no parts.
  for (std::string part; std::getline(stream, part, by);)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

TEST(WaitDocs, TheWindowsExamplesOfThePage) {
  const std::string examples = DOC_EXAMPLES;
  const std::string fixtures = examples + "/fixtures";
  const tamblin::ByteArray screen = readFile(fixtures + "/screen.bmp");
  ASSERT_EQ(tamblin::getImageInfo(screen).width, 24);
  // The background of the scene is that of screen.bmp.
  ASSERT_EQ(tamblin::getImagePixel(screen, 1, 1), 0x00302010);
  // COLORREF is 0x00BBGGRR, so RGB(0x10, 0x20, 0x30) is 0x00302010, the same layout getImagePixel
  // gives, where paint also takes the low byte as red.
  ASSERT_EQ(kBackground, static_cast<COLORREF>(0x00302010));

  for (const std::string& program : split(DOC_PROGRAMS, '|')) {
    SCOPED_TRACE(program);
    // A stage per example, so each plays the scene from its own 0 ms, 24 x 14 at (100, 200) as the
    // page gives.
    Stage stage(100, 200, 24, 14);
    stage.play(theScene(screen));
    // The fixtures directory is the working directory, where screen.bmp lies.
    const Ran example = run(quoted(windowsPath(program)), fixtures);
    EXPECT_EQ(example.status, 0u) << example.out << example.err;
    // Each example's output goes to the test log.
    std::printf("%s: %s", program.c_str(), example.out.c_str());
  }
  for (const std::string& commands : split(DOC_COMMANDS, '|')) {
    SCOPED_TRACE(commands);
    Stage stage(100, 200, 24, 14);
    stage.play(theScene(screen));
    std::ifstream file(commands);
    std::vector<std::pair<std::string, std::string>> lines;  // arguments, what they must print
    // A "$ " line starts a command and each "> " line after it adds one expected line ending in
    // LF; a "> " line before any "$ " line is dropped.
    for (std::string line; std::getline(file, line);) {
      if (line.rfind("$ ", 0) == 0) lines.emplace_back(line.substr(2), "");
      if (line.rfind("> ", 0) == 0 && !lines.empty()) lines.back().second += line.substr(2) + "\n";
    }
    // A file with no commands fails the test rather than passing with nothing checked.
    ASSERT_FALSE(lines.empty());
    for (const auto& [arguments, printed] : lines) {
      // Commands run one after another against the same stage, whose scene clock keeps running
      // between them.
      const Ran command = recognise(arguments, fixtures);
      EXPECT_EQ(command.status, 0u) << arguments << "\n" << command.err;
      // A command without "> " lines has only its status checked.
      if (!printed.empty()) {
        EXPECT_EQ(command.out, printed) << arguments;
      }
    }
  }
}

}  // namespace
