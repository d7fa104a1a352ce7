// The live-screen subcommands of the Windows build: captures, pixel reads and searches of what the
// screen or a window shows now, so that needles can be taken and searches tried from a shell.
#include <windows.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "recognition/core/bitmap_layout.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/win32/recognition_object.hpp"
#include "tools/arguments.hpp"
#include "tools/files.hpp"
#include "tools/image_files.hpp"
#include "tools/printing.hpp"
#include "tools/screen_commands.hpp"
#include "tools/status.hpp"
#include "tools/whole_search_options.hpp"

namespace tamblin::tool {

namespace {

using cli::Arguments;

// The recognition object and savedWindows for one command. Ending it releases the list, which
// puts back a window that --prepare moved even when the command fails half-way.
class Session {
 public:
  Session() { startRecognition(); }
  ~Session() { stopRecognition(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  识图1类& recognition() { return *recognitionObject(); }
};

// A window named by its exact title, or by its handle in 0x-hex. A handle is taken as given, so
// the operations answer for one that names no window; a title must name one.
HWND parseWindow(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    std::uint64_t value = 0;
    bool hex = text.size() <= 18;
    for (const char c : text.substr(2)) {
      int digit = -1;
      if (c >= '0' && c <= '9') digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) hex = false;
      value = value * 16 + static_cast<std::uint64_t>(digit < 0 ? 0 : digit);
    }
    if (hex) return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
  }
  const std::string title(text);
  HWND window = FindWindowA(nullptr, title.c_str());
  if (window == nullptr) cli::fail("no top-level window is titled '" + title + "'");
  return window;
}

// Writes a capture unchanged and prints its length; a failure value (empty, or the bare 58-byte
// prefix) still goes to OUT, and counts as nothing found.
int writeCapture(const std::string& path, const ByteArray& image) {
  cli::writeFile(path, image);
  return cli::printNumber(static_cast<std::int64_t>(image.size()), image.size() > kPrefixSize);
}

int colourDepth(std::span<char*> args) {
  const Arguments arguments(args, {});
  arguments.expectPositional(0, 0, "colour-depth");
  Session session;
  const std::int32_t depth = session.recognition().getColourDepth();
  return cli::printNumber(depth, depth != 0);
}

int screenPixel(std::span<char*> args) {
  const Arguments arguments(args, {"--window"}, {"--client"});
  arguments.expectPositional(2, 2, "screen-pixel X Y [--window W --client]");
  const std::int32_t x = cli::parseNumber(arguments.at(0), "X");
  const std::int32_t y = cli::parseNumber(arguments.at(1), "Y");
  const std::optional<std::string_view> window = arguments.value("--window");
  if (arguments.flag("--client") && !window) cli::fail("--client needs --window W");
  Session session;
  return cli::printColour(session.recognition().getScreenPixel(x, y, window ? parseWindow(*window) : nullptr,
                                                               arguments.flag("--client") ? 1 : 0));
}

int captureRegion(std::span<char*> args) {
  const Arguments arguments(args, {"--x", "--y", "--width", "--height", "--window"});
  arguments.expectPositional(1, 1, "capture-region OUT [--x X] [--y Y] [--width N] [--height N] [--window W]");
  const std::optional<std::string_view> windowText = arguments.value("--window");
  // Only a given --window selects window mode; without one the region is in screen terms.
  const std::optional<HWND> window = windowText ? std::optional<HWND>(parseWindow(*windowText)) : std::nullopt;
  Session session;
  return writeCapture(std::string(arguments.at(0)),
                      session.recognition().captureRegion(arguments.number("--x", 0), arguments.number("--y", 0),
                                                          arguments.number("--width", 0),
                                                          arguments.number("--height", 0), window));
}

int captureWindow(std::span<char*> args) {
  const Arguments arguments(args, {"--x", "--y", "--width", "--height"}, {"--window-coordinates", "--prepare"});
  arguments.expectPositional(2, 2,
                             "capture-window W OUT [--x X] [--y Y] [--width N] [--height N] "
                             "[--window-coordinates] [--prepare]");
  const HWND window = parseWindow(arguments.at(0));
  Session session;
  识图1类& recognition = session.recognition();
  const bool prepared = arguments.flag("--prepare") && recognition.prepareWindow(window) != 0;
  const ByteArray image =
      recognition.captureWindow(window, arguments.number("--x", 0), arguments.number("--y", 0),
                                arguments.number("--width", 0), arguments.number("--height", 0),
                                arguments.flag("--window-coordinates") ? 1 : 0);
  if (prepared) recognition.prepareWindow(window, 1);
  return writeCapture(std::string(arguments.at(1)), image);
}

int windowPixel(std::span<char*> args) {
  const Arguments arguments(args, {});
  arguments.expectPositional(3, 3, "window-pixel W X Y");
  const HWND window = parseWindow(arguments.at(0));
  const std::int32_t x = cli::parseNumber(arguments.at(1), "X");
  const std::int32_t y = cli::parseNumber(arguments.at(2), "Y");
  Session session;
  return cli::printColour(session.recognition().getWindowPixel(window, x, y));
}

// The rectangle, tolerance and start point that the four searches share.
struct SearchOptions {
  std::int32_t x, y, width, height;
};
const std::initializer_list<std::string_view> kRegionSearchOptions{
    "--x", "--y", "--width", "--height", "--tolerance", "--start", "--window", "--transparent", "--anchor"};
const std::initializer_list<std::string_view> kWindowSearchOptions{
    "--x", "--y", "--width", "--height", "--tolerance", "--start", "--transparent", "--anchor"};
constexpr std::string_view kSearchUsage =
    "[--x X --y Y --width N --height N] [--tolerance T] [--start X,Y] [--whole [--anchor A]]";

SearchOptions searchOptions(const Arguments& arguments) {
  return {arguments.number("--x", 0), arguments.number("--y", 0), arguments.number("--width", 0),
          arguments.number("--height", 0)};
}
HWND optionalWindow(const Arguments& arguments) {
  const std::optional<std::string_view> window = arguments.value("--window");
  return window ? parseWindow(*window) : nullptr;
}

// One capture, then each needle searched in it: one answer line per needle, in order. Found when
// every needle is.
using Capture = std::function<ByteArray(识图1类&)>;

int findImagesIn(const Arguments& arguments, std::size_t first, const Capture& capture) {
  const SearchStyle style = searchStyle(arguments, false);
  std::vector<Needle> needles;
  for (std::size_t i = first; i < arguments.count(); ++i) {
    needles.push_back(prepareNeedle(loadImage(std::string(arguments.at(i)), arguments.flag("--raw")), style));
  }
  Session session;
  const ByteArray picture = capture(session.recognition());
  int status = cli::kExitFound;
  for (const Needle& needle : needles) {
    // Without --whole, the class's own search through the object's slot, as find-image-in-* has it.
    const ImagePoint answer = style.whole ? searchNeedle(picture, needle, style, style.start)
                                          : session.recognition().findImage(picture, needle.image, style.tolerance,
                                                                            style.start);
    std::printf("%s\n", answerText(answer, needle, style).c_str());
    if (answer == kNotFound) status = cli::kExitNotFound;
  }
  return status;
}

int findColoursIn(const Arguments& arguments, std::size_t first, const Capture& capture) {
  const SearchStyle style = searchStyle(arguments, false);
  if (style.transparent) cli::fail("--transparent is for images");
  std::vector<Colour> colours;
  for (std::size_t i = first; i < arguments.count(); ++i) colours.push_back(cli::parseColour(arguments.at(i), "COLOUR"));
  Session session;
  const ByteArray picture = capture(session.recognition());
  int status = cli::kExitFound;
  for (const Colour colour : colours) {
    ImagePoint answer;
    Needle needle;
    needle.width = needle.height = 1;
    if (style.whole) {
      // A colour is a one-pixel image; the answers are findColour's.
      const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(blueOf(colour)), static_cast<std::uint8_t>(greenOf(colour)),
                                     static_cast<std::uint8_t>(redOf(colour)), 0};
      needle.image = makeBitmapImage(1, 1, 24, ByteView(pixel, 4));
      answer = searchNeedle(picture, needle, style, style.start);
    } else {
      answer = session.recognition().findColour(picture, colour, style.tolerance, style.start);
    }
    std::printf("%s\n", answerText(answer, needle, style).c_str());
    if (answer == kNotFound) status = cli::kExitNotFound;
  }
  return status;
}

int findImageInRegion(std::span<char*> args) {
  const Arguments arguments(args, kRegionSearchOptions, {"--raw", "--whole"});
  arguments.expectPositional(1, 4096, "find-image-in-region SMALL... " + std::string(kSearchUsage) +
                                          " [--transparent COLOUR] [--window W] [--raw]");
  const SearchOptions o = searchOptions(arguments);
  const HWND window = optionalWindow(arguments);
  return findImagesIn(arguments, 0, [&](识图1类& recognition) {
    // The window is always handed on, as findImageInRegion does: null in window mode when left out.
    return recognition.captureRegion(o.x, o.y, o.width, o.height, std::optional<HWND>(window));
  });
}

int findColourInRegion(std::span<char*> args) {
  const Arguments arguments(args, kRegionSearchOptions, {"--whole"});
  arguments.expectPositional(1, 4096, "find-colour-in-region COLOUR... " + std::string(kSearchUsage) + " [--window W]");
  const SearchOptions o = searchOptions(arguments);
  const HWND window = optionalWindow(arguments);
  return findColoursIn(arguments, 0, [&](识图1类& recognition) {
    return recognition.captureRegion(o.x, o.y, o.width, o.height, std::optional<HWND>(window));
  });
}

int findImageInWindow(std::span<char*> args) {
  const Arguments arguments(args, kWindowSearchOptions, {"--raw", "--whole"});
  arguments.expectPositional(2, 4096, "find-image-in-window W SMALL... " + std::string(kSearchUsage) +
                                          " [--transparent COLOUR] [--raw]");
  const HWND window = parseWindow(arguments.at(0));
  const SearchOptions o = searchOptions(arguments);
  return findImagesIn(arguments, 1, [&](识图1类& recognition) {
    return recognition.captureWindow(window, o.x, o.y, o.width, o.height);
  });
}

int findColourInWindow(std::span<char*> args) {
  const Arguments arguments(args, kWindowSearchOptions, {"--whole"});
  arguments.expectPositional(2, 4096, "find-colour-in-window W COLOUR... " + std::string(kSearchUsage));
  const HWND window = parseWindow(arguments.at(0));
  const SearchOptions o = searchOptions(arguments);
  return findColoursIn(arguments, 1, [&](识图1类& recognition) {
    return recognition.captureWindow(window, o.x, o.y, o.width, o.height);
  });
}

}  // namespace

std::optional<int> runScreenCommand(std::string_view command, std::span<char*> args) {
  if (command == "colour-depth") return colourDepth(args);
  if (command == "screen-pixel") return screenPixel(args);
  if (command == "capture-region") return captureRegion(args);
  if (command == "capture-window") return captureWindow(args);
  if (command == "window-pixel") return windowPixel(args);
  if (command == "find-image-in-region") return findImageInRegion(args);
  if (command == "find-image-in-window") return findImageInWindow(args);
  if (command == "find-colour-in-region") return findColourInRegion(args);
  if (command == "find-colour-in-window") return findColourInWindow(args);
  return std::nullopt;
}

std::string_view screenCommandUsage() {
  return "On the live screen (W: a window's exact title, or its handle in 0x-hex):\n"
         "  colour-depth                        bits per pixel of the display\n"
         "  screen-pixel X Y [--window W --client]                          0x00BBGGRR, or -1\n"
         "  capture-region OUT [--x X] [--y Y] [--width N] [--height N] [--window W]\n"
         "                                      writes the bitmap image to OUT, prints its length\n"
         "  capture-window W OUT [--x X] [--y Y] [--width N] [--height N] [--window-coordinates] [--prepare]\n"
         "                                      likewise; --prepare shows a hidden or minimised window\n"
         "                                      off-screen for the capture and puts it back\n"
         "  window-pixel W X Y                  pixel of the client area, counted from 1; or -1\n"
         "  find-image-in-region SMALL... [--x X --y Y --width N --height N] [--tolerance T] [--start X,Y]\n"
         "                       [--whole [--transparent COLOUR] [--anchor A]] [--window W]\n"
         "                                      X Y inside the capture, a line per SMALL (one capture)\n"
         "  find-image-in-window W SMALL... [...the same, without --window...]\n"
         "  find-colour-in-region COLOUR... [...the same, without --transparent...] [--window W]\n"
         "  find-colour-in-window W COLOUR... [...the same...]\n"
         "  Without --window a region search needs --width and --height: the class then reads the\n"
         "  rectangle in screen terms and replaces no size of 0.\n";
}

}  // namespace tamblin::tool
