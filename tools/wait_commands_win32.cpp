// The waits from a shell: one capture of a region each tick, until a needle shows or goes, or the
// region changes (and settles). What they wait with is the Win32 layer's (wait_win32.hpp); here
// are the arguments, the answer line and the exit status.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "recognition/win32/wait_win32.hpp"
#include "tools/arguments.hpp"
#include "tools/image_files.hpp"
#include "tools/status.hpp"
#include "tools/wait_commands.hpp"
#include "tools/whole_search_options.hpp"
#include "tools/window_argument_win32.hpp"

namespace tamblin::tool {

namespace {

using cli::Arguments;

// A decimal number of seconds, fractions allowed ("2.5"), as milliseconds (rounded up).
wait::Millis parseSeconds(std::string_view text, std::string_view what) {
  // Splits at the first dot; with no dot the fraction is empty, so "10" is whole "10" and fraction
  // "". A second dot lands in the fraction and fails the digit check below.
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  const auto digits = [](std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // An empty part passes the digit check, so "2." and ".5" are accepted; only a text with neither
  // part, such as "." or "", fails. Signs, spaces and exponents fail as non-digits.
  if ((whole.empty() && fraction.empty()) || !digits(whole) || !digits(fraction)) {
    cli::fail(std::string(what) + " must be a number of seconds such as 10 or 2.5, not '" + std::string(text) + "'");
  }
  // Every step is clamped to the int32 maximum, so a huge whole part saturates at 2147483647 ms
  // instead of growing further.
  constexpr wait::Millis kMost = std::numeric_limits<std::int32_t>::max();
  wait::Millis ms = 0;
  for (const char c : whole) ms = std::min(kMost, ms * 10 + (c - '0'));
  ms = std::min(kMost, ms * 1000);
  wait::Millis part = 0;
  // The first three fraction digits are the milliseconds, padded with zeros: "2.5" gives 2000 from
  // the whole part and 500 here (5, then 50, then 500), so 2500 in all.
  for (std::size_t i = 0; i < 3; ++i) part = part * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  // Any nonzero digit past the third rounds up by one millisecond: "0.0001" gives 0 from its first
  // three digits plus 1, so 1 ms, while "1.2500" stays 1250.
  const bool more = fraction.size() > 3 && fraction.substr(3).find_first_not_of('0') != std::string_view::npos;
  return std::min(kMost, ms + part + (more ? 1 : 0));
}

// A share of the region's pixels: a decimal from 0 to below 1.
double parseShare(std::string_view text) {
  const std::string copy(text);
  char* end = nullptr;
  const double share = std::strtod(copy.c_str(), &end);
  // The character check refuses what strtod would also take, such as signs, exponents or spaces,
  // and the end check refuses a second dot: "0.05" passes, "5e-2" and "0.5.1" do not. 1 itself is
  // out of range, 0 is in.
  if (copy.empty() || end != copy.c_str() + copy.size() || copy.find_first_not_of("0123456789.") != std::string::npos ||
      !(share >= 0 && share < 1)) {
    cli::fail("--share must be a decimal from 0 to below 1, such as 0.05, not '" + copy + "'");
  }
  return share;
}

// Position and size are 0 when not given. A --window handle must name a live window here, and a
// title must match a top-level window.
WaitRegion regionOf(const Arguments& arguments) {
  WaitRegion region{arguments.number("--x", 0), arguments.number("--y", 0), arguments.number("--width", 0),
                    arguments.number("--height", 0), nullptr};
  if (const std::optional<std::string_view> window = arguments.value("--window")) {
    region.window = parseWindow(*window, Handles::MustBeWindow);
  }
  return region;
}

// Without --timeout the wait lasts 30000 ms; --interval is read as whole milliseconds, 100 by
// default, not as seconds.
wait::Timing timingOf(const Arguments& arguments) {
  const std::optional<std::string_view> timeout = arguments.value("--timeout");
  return {timeout ? parseSeconds(*timeout, "--timeout") : 30000, arguments.number("--interval", 100)};
}

// The wait, its failures as the tool reports them: one line, status 2.
template <typename Wait>
auto waited(Wait wait) {
  // Only capture failures and invalid arguments thrown by the wait become a failure line; any
  // other exception passes on. The result type is whatever the wait returns.
  try {
    return wait();
  } catch (const CaptureError& error) {
    cli::fail(std::string("the wait ended: ") + error.what());
  } catch (const std::invalid_argument& error) {
    cli::fail(error.what());
  }
}

int exitOf(wait::Outcome outcome) {
  // No cancel is given: a wait here ends by happening or by its timeout (Ctrl+C ends the process).
  return outcome == wait::Outcome::Happened ? cli::kExitFound : cli::kExitNotFound;
}

// What the image and colour waits share: the needles (with what their answers need), then the wait
// and its line "INDEX X Y", the index from 1: the needle seen, or the one still seen when a wait
// for gone timed out.
int waitForNeedlesOf(const Arguments& arguments, const std::vector<wait::Needle>& needles,
                     const std::vector<Needle>& shapes, const SearchStyle& style) {
  const bool gone = arguments.flag("--gone");
  const WaitRegion region = regionOf(arguments);
  const wait::Timing timing = timingOf(arguments);
  const NeedleWait result = waited([&] { return waitForNeedles(needles, gone, region, timing); });
  // With no sighting nothing is printed and only the exit status tells the outcome. shapes[index]
  // supplies the width and height the anchor needs, so shapes must match needles index for index.
  if (result.sighting) {
    const std::size_t index = result.sighting->index;
    std::printf("%zu %s\n", index + 1, answerText(result.sighting->point, shapes[index], style).c_str());
  }
  return exitOf(result.outcome);
}

constexpr std::string_view kRegionUsage = "[--x X --y Y --width N --height N] [--window W]";
constexpr std::string_view kTimeUsage = "[--timeout SECONDS] [--interval MS]";

int waitImage(std::span<char*> args) {
  const Arguments arguments(args,
                            {"--x", "--y", "--width", "--height", "--window", "--tolerance", "--transparent", "--anchor",
                             "--timeout", "--interval"},
                            {"--whole", "--gone", "--raw"});
  // One to 4096 SMALL paths are taken; each becomes a needle in the order given, which is the
  // order behind the printed INDEX.
  arguments.expectPositional(1, 4096, "wait-image SMALL... " + std::string(kRegionUsage) +
                                          " [--tolerance T] [--whole [--transparent COLOUR] [--anchor A]] [--gone] " +
                                          std::string(kTimeUsage) + " [--raw]");
  // allowAll is false: a wait reports a single sighting, so --all and --limit are never read.
  const SearchStyle style = searchStyle(arguments, false);
  std::vector<Needle> shapes;
  std::vector<wait::Needle> needles;
  for (const std::string_view path : arguments.positional()) {
    // --raw is handed to loadImage for each path; prepareNeedle turns alpha into the transparent
    // colour only with --whole.
    Needle needle = prepareNeedle(loadImage(std::string(path), arguments.flag("--raw")), style);
    if (needle.width == 0) cli::fail(std::string(path) + " holds no image");
    // The whole-image needle carries the transparent colour prepareNeedle settled on; the plain
    // needle is given only the image and tolerance.
    needles.push_back(style.whole ? wait::Needle::ofWholeImage(needle.image, style.tolerance, needle.transparent)
                                  : wait::Needle::ofImage(needle.image, style.tolerance));
    // Pushed in the same iteration as its wait needle, so shapes[i] describes needles[i].
    shapes.push_back(std::move(needle));
  }
  return waitForNeedlesOf(arguments, needles, shapes, style);
}

int waitColour(std::span<char*> args) {
  const Arguments arguments(
      args, {"--x", "--y", "--width", "--height", "--window", "--tolerance", "--timeout", "--interval"}, {"--gone"});
  arguments.expectPositional(1, 4096, "wait-colour COLOUR... " + std::string(kRegionUsage) + " [--tolerance T] [--gone] " +
                                          std::string(kTimeUsage));
  const SearchStyle style = searchStyle(arguments, false);
  std::vector<wait::Needle> needles;
  std::vector<Needle> shapes;
  for (const std::string_view text : arguments.positional()) {
    needles.push_back(wait::Needle::ofColour(cli::parseColour(text, "COLOUR"), style.tolerance));
    // A colour has no picture: this 1 by 1 shape with an empty image only gives answerText a size
    // to anchor by, and the anchor stays bottom-left because --anchor is not accepted here.
    Needle pixel;
    pixel.width = pixel.height = 1;
    shapes.push_back(std::move(pixel));
  }
  return waitForNeedlesOf(arguments, needles, shapes, style);
}

int waitChange(std::span<char*> args) {
  const Arguments arguments(args, {"--x", "--y", "--width", "--height", "--window", "--tolerance", "--share", "--settle",
                                   "--timeout", "--interval"});
  arguments.expectPositional(0, 0, "wait-change " + std::string(kRegionUsage) +
                                       " [--tolerance T] [--share S] [--settle MS] " + std::string(kTimeUsage));
  wait::ChangeRule rule;
  rule.tolerance = arguments.number("--tolerance", 0);
  if (const std::optional<std::string_view> share = arguments.value("--share")) rule.share = parseShare(*share);
  // Without --settle, settle stays empty and the wait ends at the first change; any value, 0
  // included, also asks the wait to go on until the region stops changing.
  std::optional<wait::Millis> settle;
  if (arguments.value("--settle")) {
    settle = arguments.number("--settle", 0);
    if (*settle < 0) cli::fail("--settle must be 0 or more milliseconds");
  }
  const WaitRegion region = regionOf(arguments);
  const wait::Timing timing = timingOf(arguments);
  // The change wait's outcome goes straight to the exit status; nothing is printed.
  return exitOf(waited([&] { return waitForChange(region, rule, settle, timing); }));
}

}  // namespace

// An empty result means the command is not a wait, leaving the caller to try others; wait-color is
// another spelling of wait-colour.
std::optional<int> runWaitCommand(std::string_view command, std::span<char*> args) {
  if (command == "wait-image") return waitImage(args);
  if (command == "wait-colour" || command == "wait-color") return waitColour(args);
  if (command == "wait-change") return waitChange(args);
  return std::nullopt;
}

// The defaults stated here, 30 seconds and 100 ms, are the ones timingOf uses.
std::string_view waitCommandUsage() {
  return "Waits on the live screen, a capture each tick (status 0 when it happened, 1 on a timeout):\n"
         "  wait-image SMALL... [--x X --y Y --width N --height N] [--window W] [--tolerance T]\n"
         "             [--whole [--transparent COLOUR] [--anchor A]] [--gone] [--timeout SECONDS] [--interval MS]\n"
         "                                      until one SMALL shows (with --gone: until none does);\n"
         "                                      prints INDEX X Y, the first SMALL seen (from 1) and where\n"
         "  wait-colour COLOUR... [...the same, without --whole...] [--gone]   likewise, for colours\n"
         "  wait-change [--x X --y Y --width N --height N] [--window W] [--tolerance T] [--share S]\n"
         "              [--settle MS] [--timeout SECONDS] [--interval MS]\n"
         "                                      until the region differs from its first picture (more\n"
         "                                      than S of its pixels by more than T; S 0: any pixel);\n"
         "                                      with --settle, then until it has not changed for MS\n"
         "  --timeout in seconds (default 30, fractions allowed, 0: one look), --interval in ms (100).\n";
}

}  // namespace tamblin::tool
