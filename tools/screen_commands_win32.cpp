// The live-screen subcommands of the Windows build: captures, pixel reads and searches of what the
// screen or a window shows now, so that needles can be taken and searches tried from a shell.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "recognition/core/bitmap_layout.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/win32/bitmap_assembly_win32.hpp"
#include "recognition/win32/captures_win32.hpp"
#include "recognition/win32/recognition_object.hpp"
#include "tools/arguments.hpp"
#include "tools/files.hpp"
#include "tools/image_files.hpp"
#include "tools/printing.hpp"
#include "tools/screen_commands.hpp"
#include "tools/status.hpp"
#include "tools/whole_search_options.hpp"
#include "tools/window_argument_win32.hpp"

namespace tamblin::tool {

namespace {

using cli::Arguments;

// The recognition object and savedWindows for one command. Ending it releases the list, which
// puts back a window that --prepare moved even when the command fails half-way.
class Session {
 public:
  // Construction starts the recognition and destruction stops it. So a UsageError thrown while a
  // Session lives still runs the stop during unwinding, which is what puts a moved window back.
  Session() { startRecognition(); }
  ~Session() { stopRecognition(); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  // Dereferences what recognitionObject returns; each command uses it only between the Session's
  // construction and its end.
  识图1类& recognition() { return *recognitionObject(); }
};

// Writes a capture unchanged and prints its length. A capture refused for a reason in the
// arguments (a window hidden or gone, an empty rectangle) writes the class's failure value and
// counts as nothing found; any other failure is an error.
int writeCapture(const std::string& path, const ByteArray& image) {
  cli::writeFile(path, image);
  // The length is printed even for a refused capture. The status is found only when the image is
  // longer than kPrefixSize, so a bare prefix counts as nothing found.
  return cli::printNumber(static_cast<std::int64_t>(image.size()), image.size() > kPrefixSize);
}

int colourDepth(std::span<char*> args) {
  const Arguments arguments(args, {});
  // Takes no positional arguments and no options.
  arguments.expectPositional(0, 0, "colour-depth");
  Session session;
  const std::int32_t depth = session.recognition().getColourDepth();
  // A depth of 0 counts as nothing found, though it is still printed.
  return cli::printNumber(depth, depth != 0);
}

int screenPixel(std::span<char*> args) {
  const Arguments arguments(args, {"--window"}, {"--client"});
  arguments.expectPositional(2, 2, "screen-pixel X Y [--window W --client]");
  const std::int32_t x = cli::parseNumber(arguments.at(0), "X");
  const std::int32_t y = cli::parseNumber(arguments.at(1), "Y");
  const std::optional<std::string_view> window = arguments.value("--window");
  // --client alone has no window to be relative to, so it is refused before a Session starts.
  if (arguments.flag("--client") && !window) cli::fail("--client needs --window W");
  Session session;
  // Without --window the pixel read gets a null handle; --client becomes the 1 or 0 that the class
  // takes.
  const HWND named = window ? parseWindow(*window, Handles::AsGiven) : nullptr;
  return cli::printColour(session.recognition().getScreenPixel(x, y, named,
                                                               arguments.flag("--client") ? 1 : 0));
}

int captureRegion(std::span<char*> args) {
  // No Session here: the capture goes through captureRegionOrThrow alone, with the window handed
  // as an optional.
  const Arguments arguments(args, {"--x", "--y", "--width", "--height", "--window"});
  arguments.expectPositional(1, 1, "capture-region OUT [--x X] [--y Y] [--width N] [--height N] [--window W]");
  const std::optional<std::string_view> windowText = arguments.value("--window");
  // Only a given --window selects window mode; without one the region is in screen terms.
  const std::optional<HWND> window =
      windowText ? std::optional<HWND>(parseWindow(*windowText, Handles::AsGiven)) : std::nullopt;
  // Each region option defaults to 0 and is passed on unchanged.
  const std::int32_t x = arguments.number("--x", 0);
  const std::int32_t y = arguments.number("--y", 0);
  const std::int32_t width = arguments.number("--width", 0);
  const std::int32_t height = arguments.number("--height", 0);
  ByteArray image;
  try {
    image = captureRegionOrThrow(x, y, width, height, window);
  } catch (const CaptureError& error) {
    // An argument-caused refusal still writes OUT, as a bare prefix image, and so reports nothing
    // found through writeCapture; any other capture error ends the command.
    if (!error.inArguments()) cli::fail(error.what());
    image = barePrefixImage();
  }
  return writeCapture(std::string(arguments.at(0)), image);
}

int captureWindow(std::span<char*> args) {
  const Arguments arguments(args, {"--x", "--y", "--width", "--height"}, {"--window-coordinates", "--prepare"});
  arguments.expectPositional(2, 2,
                             "capture-window W OUT [--x X] [--y Y] [--width N] [--height N] "
                             "[--window-coordinates] [--prepare]");
  // W is parsed before the Session, so a bad handle or title fails without starting recognition.
  const HWND window = parseWindow(arguments.at(0), Handles::AsGiven);
  Session session;
  识图1类& recognition = session.recognition();
  // prepared is set only when --prepare was given and prepareWindow answered nonzero. So the
  // restore below runs only for a window this command moved.
  const bool prepared = arguments.flag("--prepare") && recognition.prepareWindow(window) != 0;
  const std::int32_t width = arguments.number("--width", 0);
  const std::int32_t height = arguments.number("--height", 0);
  const bool windowCoordinates = arguments.flag("--window-coordinates");
  ByteArray image;
  // A capture failure is kept instead of thrown at once, so that the window is put back first and
  // the error is raised only afterwards.
  std::optional<std::string> failure;
  try {
    image = captureWindowOrThrow(recognition, window, arguments.number("--x", 0), arguments.number("--y", 0), width,
                                 height, windowCoordinates ? 1 : 0);
  } catch (const CaptureError& error) {
    if (!error.inArguments()) failure = error.what();
  }
  // The call with 1 puts the window back. It runs after success and after a capture error alike.
  if (prepared) recognition.prepareWindow(window, 1);
  if (failure) cli::fail(*failure);
  return writeCapture(std::string(arguments.at(1)), image);
}

int windowPixel(std::span<char*> args) {
  const Arguments arguments(args, {});
  arguments.expectPositional(3, 3, "window-pixel W X Y");
  // Every argument is parsed before the Session, so a usage error starts no recognition.
  const HWND window = parseWindow(arguments.at(0), Handles::AsGiven);
  const std::int32_t x = cli::parseNumber(arguments.at(1), "X");
  const std::int32_t y = cli::parseNumber(arguments.at(2), "Y");
  Session session;
  识图1类& recognition = session.recognition();
  const std::int32_t colour = recognition.getWindowPixel(window, x, y);
  // GetClientRect gives the client width and height as right and bottom, and the pixel read counts
  // from 1. So 1..right by 1..bottom is the client area: in a 640×480 client, (640, 480) is inside
  // and (0, 5) is not.
  RECT client{0, 0, 0, 0};
  // -1 for a point inside the client area: the capture under it failed.
  if (colour == -1 && GetClientRect(window, &client) != 0 && x >= 1 && y >= 1 && x <= client.right &&
      y <= client.bottom) {
    // Captured again to learn why: the pixel read answers -1 for every reason alike.
    try {
      // Only the exception matters, and the picture is dropped. An argument-caused refusal is let
      // pass, and -1 is printed as nothing found.
      captureWindowOrThrow(recognition, window, 0, 0, 0, 0, 0);
    } catch (const CaptureError& error) {
      if (!error.inArguments()) cli::fail(error.what());
    }
  }
  return cli::printColour(colour);
}

// The rectangle, tolerance and start point that the four searches share.
struct SearchOptions {
  // Only the rectangle is held; the tolerance and the start point are read by searchStyle.
  std::int32_t x, y, width, height;
};
// Value options of the region searches. The window searches take W positionally, so their list has
// no --window.
const std::initializer_list<std::string_view> kRegionSearchOptions{
    "--x", "--y", "--width", "--height", "--tolerance", "--start", "--window", "--transparent", "--anchor",
    "--misses", "--share"};
const std::initializer_list<std::string_view> kWindowSearchOptions{
    "--x", "--y", "--width", "--height", "--tolerance", "--start", "--transparent", "--anchor", "--misses", "--share"};
// Fragments shared by the usage lines of the four searches; kNearUsage is added only for the image
// searches.
constexpr std::string_view kSearchUsage =
    "[--x X --y Y --width N --height N] [--tolerance T] [--start X,Y] [--whole [--anchor A]]";
constexpr std::string_view kNearUsage = " [--whole [--misses M | --share S] [--count-misses]]";

// Each side defaults to 0.
SearchOptions searchOptions(const Arguments& arguments) {
  return {arguments.number("--x", 0), arguments.number("--y", 0), arguments.number("--width", 0),
          arguments.number("--height", 0)};
}
// nullopt when --window is absent. regionPicture then still passes a null handle.
std::optional<HWND> optionalWindow(const Arguments& arguments) {
  const std::optional<std::string_view> window = arguments.value("--window");
  return window ? std::optional<HWND>(parseWindow(*window, Handles::AsGiven)) : std::nullopt;
}

// One capture, then each needle searched in it: one answer line per needle, in order. Found when
// every needle is. A capture that gives no picture fails the command: there is nothing to search.
using Capture = std::function<ByteArray(识图1类&)>;

// The find-in-region capture; the window is always handed on, as findImageInRegion does: null in
// window mode when left out.
ByteArray regionPicture(const SearchOptions& o, std::optional<HWND> given) {
  const HWND window = given.value_or(nullptr);
  // Only a given handle is checked, so a missing --window never fails here.
  if (given && IsWindow(window) == 0) cli::fail("cannot capture " + windowSubject(window) + ": not a window");
  const ScreenRectangle region = regionRectangle(o.x, o.y, o.width, o.height, window);
  // A rectangle off every screen comes back black, a picture of nothing.
  if (region.width > 0 && region.height > 0 && !partlyOnScreen(region)) {
    cli::fail("cannot capture " + regionSubject(o.x, o.y, region, given) + ": it lies off every screen");
  }
  try {
    return captureRegionOrThrow(o.x, o.y, o.width, o.height, std::optional<HWND>(window));
  } catch (const CaptureError& error) {
    // Every CaptureError fails the search, argument-caused or not, unlike capture-region.
    cli::fail(error.what());
  }
}

ByteArray windowPicture(识图1类& recognition, HWND window, const SearchOptions& o) {
  try {
    // The final 0 matches capture-window without --window-coordinates.
    return captureWindowOrThrow(recognition, window, o.x, o.y, o.width, o.height, 0);
  } catch (const CaptureError& error) {
    cli::fail(error.what());
  }
}

// All needles are loaded and prepared before the Session and the capture. So a bad file fails
// before anything is captured, and every needle is searched in the one picture.
int findImagesIn(const Arguments& arguments, std::size_t first, const Capture& capture) {
  const SearchStyle style = searchStyle(arguments, false);
  std::vector<Needle> needles;
  for (std::size_t i = first; i < arguments.count(); ++i) {
    // Positionals from first on are needle files; --raw applies to each of them.
    needles.push_back(prepareNeedle(loadImage(std::string(arguments.at(i)), arguments.flag("--raw")), style));
  }
  Session session;
  const ByteArray picture = capture(session.recognition());
  // The status turns to not found at the first miss and stays so. Later needles are still searched
  // and printed.
  int status = cli::kExitFound;
  for (const Needle& needle : needles) {
    // Without --whole, the class's own search through the object's slot, as find-image-in-* has it.
    const ImagePoint answer = style.whole ? searchNeedle(picture, needle, style, style.start)
                                          : session.recognition().findImage(picture, needle.image, style.tolerance,
                                                                            style.start);
    // One line per needle, in the order given.
    std::printf("%s\n", answerLine(picture, answer, needle, style).c_str());
    if (answer == kNotFound) status = cli::kExitNotFound;
  }
  return status;
}

int findColoursIn(const Arguments& arguments, std::size_t first, const Capture& capture) {
  const SearchStyle style = searchStyle(arguments, false);
  // A one-pixel needle has no pixels to leave out, so transparency is refused before any capture.
  if (style.transparent) cli::fail("--transparent is for images");
  // A colour is one pixel: any miss would let it match everywhere.
  if (arguments.value("--misses") || style.share) cli::fail(std::string(style.share ? "--share" : "--misses") + " is for images");
  std::vector<Colour> colours;
  // Every colour is parsed before the Session, so a bad one fails before anything is captured.
  for (std::size_t i = first; i < arguments.count(); ++i) colours.push_back(cli::parseColour(arguments.at(i), "COLOUR"));
  Session session;
  const ByteArray picture = capture(session.recognition());
  int status = cli::kExitFound;
  for (const Colour colour : colours) {
    ImagePoint answer;
    // The needle is built in both branches because answerText takes one. Without --whole, only its
    // 1×1 size is set.
    Needle needle;
    needle.width = needle.height = 1;
    if (style.whole) {
      // A colour is a one-pixel image; the answers are findColour's.
      const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(blueOf(colour)), static_cast<std::uint8_t>(greenOf(colour)),
                                     static_cast<std::uint8_t>(redOf(colour)), 0};
      // A one-pixel 24-bit row takes three bytes and is padded to four, hence the zero fourth byte
      // and the view of 4.
      needle.image = makeBitmapImage(1, 1, 24, ByteView(pixel, 4));
      answer = searchNeedle(picture, needle, style, style.start);
    } else {
      // Without --whole, the class's own colour search runs, with the tolerance and start from
      // searchStyle.
      answer = session.recognition().findColour(picture, colour, style.tolerance, style.start);
    }
    std::printf("%s\n", answerText(answer, needle, style).c_str());
    if (answer == kNotFound) status = cli::kExitNotFound;
  }
  return status;
}

int findImageInRegion(std::span<char*> args) {
  // Options in the first list take a value, and those in the second are flags.
  const Arguments arguments(args, kRegionSearchOptions, {"--raw", "--whole", "--count-misses"});
  // From 1 to 4096 needle files, all positional.
  arguments.expectPositional(1, 4096, "find-image-in-region SMALL... " + std::string(kSearchUsage) +
                                          std::string(kNearUsage) + " [--transparent COLOUR] [--window W] [--raw]");
  const SearchOptions o = searchOptions(arguments);
  const std::optional<HWND> window = optionalWindow(arguments);
  // The capture ignores the object passed in: region pictures do not go through it.
  return findImagesIn(arguments, 0, [&](识图1类&) { return regionPicture(o, window); });
}

int findColourInRegion(std::span<char*> args) {
  const Arguments arguments(args, kRegionSearchOptions, {"--whole"});
  arguments.expectPositional(1, 4096, "find-colour-in-region COLOUR... " + std::string(kSearchUsage) + " [--window W]");
  const SearchOptions o = searchOptions(arguments);
  const std::optional<HWND> window = optionalWindow(arguments);
  return findColoursIn(arguments, 0, [&](识图1类&) { return regionPicture(o, window); });
}

int findImageInWindow(std::span<char*> args) {
  const Arguments arguments(args, kWindowSearchOptions, {"--raw", "--whole", "--count-misses"});
  arguments.expectPositional(2, 4096, "find-image-in-window W SMALL... " + std::string(kSearchUsage) +
                                          std::string(kNearUsage) + " [--transparent COLOUR] [--raw]");
  // W is the first positional, so the needles start at index 1.
  const HWND window = parseWindow(arguments.at(0), Handles::AsGiven);
  const SearchOptions o = searchOptions(arguments);
  // The window capture uses the Session's object that findImagesIn passes in.
  return findImagesIn(arguments, 1, [&](识图1类& recognition) { return windowPicture(recognition, window, o); });
}

int findColourInWindow(std::span<char*> args) {
  const Arguments arguments(args, kWindowSearchOptions, {"--whole"});
  arguments.expectPositional(2, 4096, "find-colour-in-window W COLOUR... " + std::string(kSearchUsage));
  const HWND window = parseWindow(arguments.at(0), Handles::AsGiven);
  const SearchOptions o = searchOptions(arguments);
  // Colours start after W, as the needles do in find-image-in-window.
  return findColoursIn(arguments, 1, [&](识图1类& recognition) { return windowPicture(recognition, window, o); });
}

}  // namespace

// nullopt only for a name not listed here, so main can try the next group.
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

// Each line ends in '\n', since main writes these blocks back to back.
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
