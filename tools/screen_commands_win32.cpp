// The live-screen subcommands of the Windows build: captures, pixel reads and searches of what the
// screen or a window shows now, so that needles can be taken and searches tried from a shell.
#include <windows.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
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

std::string hexHandle(HWND window) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%" PRIXPTR, reinterpret_cast<std::uintptr_t>(window));
  return text;
}

// Why a capture gave no picture. The captures answer their failure value for every reason alike;
// the tool tells them apart after the fact. A reason in the arguments (a window that is hidden or
// gone, an empty rectangle) is what capture-region and capture-window report as nothing captured;
// the rest (memory, GDI) is an error for every command.
struct CaptureProblem {
  std::string why;
  bool inArguments = true;
};

// No reason in the arguments: the class turns memory it cannot have into its failure value, so
// asking for the picture's bytes here tells that case from a GDI failure.
CaptureProblem noPicture(std::int64_t pictureBytes) {
  try {
    ByteArray probe;
    probe.reserve(static_cast<std::size_t>(pictureBytes));
  } catch (const std::bad_alloc&) {
    return {"out of memory for its picture of " + std::to_string(pictureBytes) + " bytes", false};
  } catch (const std::length_error&) {
    return {"its picture of " + std::to_string(pictureBytes) + " bytes is more than this program can hold", false};
  }
  return {"the system gave no picture of it", false};
}

std::string sizeText(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// The screen rectangle captureRegion reads: in screen terms without a window, else in the
// window's client terms (a null or stale handle leaves those zeroed), as the class works it out.
struct Region {
  std::int64_t left, top, width, height;
};
Region regionOf(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::optional<HWND> window) {
  if (!window) {
    return {x, y, width != 0 ? width : GetSystemMetrics(SM_CXSCREEN) - std::int64_t{x},
            height != 0 ? height : GetSystemMetrics(SM_CYSCREEN) - std::int64_t{y}};
  }
  POINT origin{0, 0};
  RECT client{0, 0, 0, 0};
  if (*window != nullptr) {
    ClientToScreen(*window, &origin);
    GetClientRect(*window, &client);
  }
  return {x + std::int64_t{origin.x}, y + std::int64_t{origin.y},
          width != 0 ? width : client.right - std::int64_t{x}, height != 0 ? height : client.bottom - std::int64_t{y}};
}

// "region X,Y WxH [of window 0x...]", the size as the capture works it out.
std::string regionText(std::int32_t x, std::int32_t y, const Region& region, std::optional<HWND> window) {
  return "region " + std::to_string(x) + "," + std::to_string(y) + " " + sizeText(region.width, region.height) +
         (window && *window != nullptr ? " of window " + hexHandle(*window) : "");
}

// Why captureRegion answered its bare prefix for this rectangle.
CaptureProblem regionProblem(const Region& region, bool windowGiven) {
  if (region.width <= 0 || region.height <= 0) {
    return {std::string("it is empty") + (windowGiven ? "" : "; without --window, give --width and --height")};
  }
  if (!imageSizeFits(region.width, region.height, 3)) return {"it is larger than a bitmap image can be"};
  return noPicture(static_cast<std::int64_t>(kPrefixSize) + rowStride(region.width, 3) * region.height);
}

// Why captureWindow answered nothing (asked while the window is still as it was captured).
CaptureProblem windowProblem(识图1类& recognition, HWND window, std::int32_t width, std::int32_t height,
                             bool windowCoordinates) {
  if (IsWindow(window) == 0) return {"not a window"};
  if (IsWindowVisible(window) == 0) return {"it is hidden"};
  const std::int32_t depth = recognition.getColourDepth();
  if (depth < 24) return {"the display has " + std::to_string(depth) + " bits per pixel, a window capture needs 24 or 32"};
  RECT client{0, 0, 0, 0};
  GetClientRect(window, &client);
  const std::int64_t w = windowCoordinates || width >= 1 ? width : client.right;
  const std::int64_t h = windowCoordinates || height >= 1 ? height : client.bottom;
  if (w < 1 || h < 1) return {IsIconic(window) != 0 ? "it is minimised" : "the part to capture is empty, " + sizeText(w, h)};
  if (!imageSizeFits(w, h, 4)) return {"its part of " + sizeText(w, h) + " is larger than a bitmap image can be"};
  return noPicture(static_cast<std::int64_t>(kPrefixSize) + rowStride(w, depth / 8) * h);
}

// Writes a capture unchanged and prints its length; a failure value (empty, or the bare 58-byte
// prefix) for a reason in the arguments still goes to OUT, and counts as nothing found.
int writeCapture(const std::string& path, const ByteArray& image, const std::string& what,
                 const std::optional<CaptureProblem>& problem) {
  if (problem && !problem->inArguments) cli::fail("cannot capture " + what + ": " + problem->why);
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
  const std::int32_t x = arguments.number("--x", 0);
  const std::int32_t y = arguments.number("--y", 0);
  const std::int32_t width = arguments.number("--width", 0);
  const std::int32_t height = arguments.number("--height", 0);
  Session session;
  const ByteArray image = session.recognition().captureRegion(x, y, width, height, window);
  const Region region = regionOf(x, y, width, height, window);
  return writeCapture(std::string(arguments.at(0)), image, regionText(x, y, region, window),
                      image.size() > kPrefixSize ? std::nullopt
                                                 : std::optional<CaptureProblem>(regionProblem(region, window.has_value())));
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
  const std::int32_t width = arguments.number("--width", 0);
  const std::int32_t height = arguments.number("--height", 0);
  const bool windowCoordinates = arguments.flag("--window-coordinates");
  const ByteArray image = recognition.captureWindow(window, arguments.number("--x", 0), arguments.number("--y", 0),
                                                    width, height, windowCoordinates ? 1 : 0);
  // Asked before the window is put back: hidden again, it would seem the reason.
  const std::optional<CaptureProblem> problem =
      image.empty() ? std::optional<CaptureProblem>(windowProblem(recognition, window, width, height, windowCoordinates))
                    : std::nullopt;
  if (prepared) recognition.prepareWindow(window, 1);
  return writeCapture(std::string(arguments.at(1)), image, "window " + hexHandle(window), problem);
}

int windowPixel(std::span<char*> args) {
  const Arguments arguments(args, {});
  arguments.expectPositional(3, 3, "window-pixel W X Y");
  const HWND window = parseWindow(arguments.at(0));
  const std::int32_t x = cli::parseNumber(arguments.at(1), "X");
  const std::int32_t y = cli::parseNumber(arguments.at(2), "Y");
  Session session;
  识图1类& recognition = session.recognition();
  const std::int32_t colour = recognition.getWindowPixel(window, x, y);
  RECT client{0, 0, 0, 0};
  // -1 for a point inside the client area: the capture under it failed.
  if (colour == -1 && GetClientRect(window, &client) != 0 && x >= 1 && y >= 1 && x <= client.right &&
      y <= client.bottom) {
    const CaptureProblem problem = windowProblem(recognition, window, 0, 0, false);
    if (!problem.inArguments) cli::fail("cannot capture window " + hexHandle(window) + ": " + problem.why);
  }
  return cli::printColour(colour);
}

// The rectangle, tolerance and start point that the four searches share.
struct SearchOptions {
  std::int32_t x, y, width, height;
};
const std::initializer_list<std::string_view> kRegionSearchOptions{
    "--x", "--y", "--width", "--height", "--tolerance", "--start", "--window", "--transparent", "--anchor",
    "--misses", "--share"};
const std::initializer_list<std::string_view> kWindowSearchOptions{
    "--x", "--y", "--width", "--height", "--tolerance", "--start", "--transparent", "--anchor", "--misses", "--share"};
constexpr std::string_view kSearchUsage =
    "[--x X --y Y --width N --height N] [--tolerance T] [--start X,Y] [--whole [--anchor A]]";
constexpr std::string_view kNearUsage = " [--whole [--misses M | --share S] [--count-misses]]";

SearchOptions searchOptions(const Arguments& arguments) {
  return {arguments.number("--x", 0), arguments.number("--y", 0), arguments.number("--width", 0),
          arguments.number("--height", 0)};
}
std::optional<HWND> optionalWindow(const Arguments& arguments) {
  const std::optional<std::string_view> window = arguments.value("--window");
  return window ? std::optional<HWND>(parseWindow(*window)) : std::nullopt;
}

// One capture, then each needle searched in it: one answer line per needle, in order. Found when
// every needle is. A capture that gives no picture fails the command: there is nothing to search.
using Capture = std::function<ByteArray(识图1类&)>;

// The find-in-region capture; the window is always handed on, as findImageInRegion does: null in
// window mode when left out.
ByteArray regionPicture(识图1类& recognition, const SearchOptions& o, std::optional<HWND> given) {
  const HWND window = given.value_or(nullptr);
  if (given && IsWindow(window) == 0) cli::fail("cannot capture window " + hexHandle(window) + ": not a window");
  const Region region = regionOf(o.x, o.y, o.width, o.height, window);
  const std::string what = "cannot capture " + regionText(o.x, o.y, region, given);
  // A rectangle off every screen comes back black, a picture of nothing.
  const std::int64_t screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const std::int64_t screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
  if (region.width > 0 && region.height > 0 &&
      (region.left >= screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN) || region.left + region.width <= screenLeft ||
       region.top >= screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN) || region.top + region.height <= screenTop)) {
    cli::fail(what + ": it lies off every screen");
  }
  ByteArray picture = recognition.captureRegion(o.x, o.y, o.width, o.height, std::optional<HWND>(window));
  if (picture.size() <= kPrefixSize) cli::fail(what + ": " + regionProblem(region, given.has_value()).why);
  return picture;
}

ByteArray windowPicture(识图1类& recognition, HWND window, const SearchOptions& o) {
  ByteArray picture = recognition.captureWindow(window, o.x, o.y, o.width, o.height);
  if (picture.empty()) {
    cli::fail("cannot capture window " + hexHandle(window) + ": " +
              windowProblem(recognition, window, o.width, o.height, false).why);
  }
  return picture;
}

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
    std::printf("%s\n", answerLine(picture, answer, needle, style).c_str());
    if (answer == kNotFound) status = cli::kExitNotFound;
  }
  return status;
}

int findColoursIn(const Arguments& arguments, std::size_t first, const Capture& capture) {
  const SearchStyle style = searchStyle(arguments, false);
  if (style.transparent) cli::fail("--transparent is for images");
  // A colour is one pixel: any miss would let it match everywhere.
  if (arguments.value("--misses") || style.share) cli::fail(std::string(style.share ? "--share" : "--misses") + " is for images");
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
  const Arguments arguments(args, kRegionSearchOptions, {"--raw", "--whole", "--count-misses"});
  arguments.expectPositional(1, 4096, "find-image-in-region SMALL... " + std::string(kSearchUsage) +
                                          std::string(kNearUsage) + " [--transparent COLOUR] [--window W] [--raw]");
  const SearchOptions o = searchOptions(arguments);
  const std::optional<HWND> window = optionalWindow(arguments);
  return findImagesIn(arguments, 0, [&](识图1类& recognition) { return regionPicture(recognition, o, window); });
}

int findColourInRegion(std::span<char*> args) {
  const Arguments arguments(args, kRegionSearchOptions, {"--whole"});
  arguments.expectPositional(1, 4096, "find-colour-in-region COLOUR... " + std::string(kSearchUsage) + " [--window W]");
  const SearchOptions o = searchOptions(arguments);
  const std::optional<HWND> window = optionalWindow(arguments);
  return findColoursIn(arguments, 0, [&](识图1类& recognition) { return regionPicture(recognition, o, window); });
}

int findImageInWindow(std::span<char*> args) {
  const Arguments arguments(args, kWindowSearchOptions, {"--raw", "--whole", "--count-misses"});
  arguments.expectPositional(2, 4096, "find-image-in-window W SMALL... " + std::string(kSearchUsage) +
                                          std::string(kNearUsage) + " [--transparent COLOUR] [--raw]");
  const HWND window = parseWindow(arguments.at(0));
  const SearchOptions o = searchOptions(arguments);
  return findImagesIn(arguments, 1, [&](识图1类& recognition) { return windowPicture(recognition, window, o); });
}

int findColourInWindow(std::span<char*> args) {
  const Arguments arguments(args, kWindowSearchOptions, {"--whole"});
  arguments.expectPositional(2, 4096, "find-colour-in-window W COLOUR... " + std::string(kSearchUsage));
  const HWND window = parseWindow(arguments.at(0));
  const SearchOptions o = searchOptions(arguments);
  return findColoursIn(arguments, 1, [&](识图1类& recognition) { return windowPicture(recognition, window, o); });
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
         "                       [--whole [--misses M | --share S] [--count-misses]]\n"
         "                                      X Y inside the capture, a line per SMALL (one capture)\n"
         "  find-image-in-window W SMALL... [...the same, without --window...]\n"
         "  find-colour-in-region COLOUR... [...the same, without --transparent and the misses...] [--window W]\n"
         "  find-colour-in-window W COLOUR... [...the same...]\n"
         "  Without --window a region search needs --width and --height: the class then reads the\n"
         "  rectangle in screen terms and replaces no size of 0.\n";
}

}  // namespace tamblin::tool
