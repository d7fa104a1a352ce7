/*
 * Implements the info, pixel, find-image, find-colour, find-bytes and colour subcommands. Each
 * handler builds an Arguments from its own argv slice and checks the positional count before
 * loading any file. It then calls one search or colour function and prints the answer, returning
 * the exit status the printer chooses. runCoreCommand dispatches by name and answers nullopt for
 * names it does not own, so a caller can try other command groups. coreCommandUsage holds the
 * matching help lines, which must be kept in step with each handler's usage string.
 */
#include "tools/core_commands.hpp"

#include <cstdio>
#include <string>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/byte_search.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/colour_search.hpp"
#include "recognition/core/image_search.hpp"
#include "tools/arguments.hpp"
#include "tools/file_bytes.hpp"
#include "tools/image_files.hpp"
#include "tools/printing.hpp"
#include "tools/status.hpp"
#include "tools/whole_search_options.hpp"

namespace tamblin::tool {

namespace {

using cli::Arguments;

cli::FileBytes load(const Arguments& arguments, std::size_t index) {
  // --raw is looked up here, so each command that loads a file lists it among its flags.
  return loadImageFile(std::string(arguments.at(index)), arguments.flag("--raw"));
}

int info(std::span<char*> args) {
  const Arguments arguments(args, {}, {"--raw"});
  arguments.expectPositional(1, 1, "info IMAGE [--raw]");
  const ImageInfo result = getImageInfo(load(arguments, 0));
  std::printf("%d %d %d %d %d\n", result.width, result.height, result.bitsPerPixel, result.size, result.bytesPerPixel);
  // The five fields are printed even when all are defaults; an all-default ImageInfo exits with
  // the not-found status.
  return result == ImageInfo{} ? cli::kExitNotFound : cli::kExitFound;
}

int pixel(std::span<char*> args) {
  const Arguments arguments(args, {}, {"--raw"});
  arguments.expectPositional(3, 3, "pixel IMAGE X Y [--raw]");
  const cli::FileBytes image = load(arguments, 0);
  return cli::printColour(
      getImagePixel(image, cli::parseNumber(arguments.at(1), "X"), cli::parseNumber(arguments.at(2), "Y")));
}

// One answer, or with --all every answer, each fed back as the next start point.
template <typename Search>
int printPoints(const Arguments& arguments, Search search) {
  // Without --start, the search begins from a value-initialised ImagePoint.
  ImagePoint start = arguments.point("--start", {});
  ImagePoint answer = search(start);
  // Without --all, or when there is no first hit, exactly one answer is printed, and printPoint
  // picks the status.
  if (!arguments.flag("--all") || answer == kNotFound) return cli::printPoint(answer);
  // Each answer's start offset lies beyond the hit, so the walk ends; the check is a backstop.
  while (answer != kNotFound && answer != start) {
    cli::printPoint(answer);
    start = answer;
    answer = search(start);
  }
  return cli::kExitFound;
}

int findImageCommand(std::span<char*> args) {
  const Arguments arguments(args, {"--tolerance", "--start", "--transparent", "--anchor", "--limit", "--misses", "--share"},
                            {"--all", "--raw", "--whole", "--count-misses"});
  arguments.expectPositional(2, 2,
                             "find-image BIG SMALL [--whole [--misses M | --share S] [--count-misses] [--transparent COLOUR] "
                             "[--anchor bottom-left|top-left|centre]] [--tolerance T] [--start X,Y] [--all] [--limit N] [--raw]");
  // The style is read from the options before either file is loaded, so bad options fail without
  // touching the disk.
  const SearchStyle style = searchStyle(arguments, true);
  const cli::FileBytes big = load(arguments, 0);
  // Unlike BIG, SMALL goes through loadImage, because prepareNeedle takes its result together with
  // the style.
  const Needle needle = prepareNeedle(loadImage(std::string(arguments.at(1)), arguments.flag("--raw")), style);
  return printNeedleAnswers(big, needle, style);
}

int findColourCommand(std::span<char*> args) {
  const Arguments arguments(args, {"--tolerance", "--start"}, {"--all", "--raw"});
  arguments.expectPositional(2, 2, "find-colour IMAGE COLOUR [--tolerance T] [--start X,Y] [--all] [--raw]");
  const cli::FileBytes image = load(arguments, 0);
  // COLOUR is parsed as a colour, so unsigned decimal up to 4294967295 is accepted. The tolerance
  // defaults to 0.
  const Colour colour = cli::parseColour(arguments.at(1), "COLOUR");
  const std::int32_t tolerance = arguments.number("--tolerance", 0);
  // The lambda captures image, colour and tolerance by reference; printPoints calls it once per
  // start point.
  return printPoints(arguments, [&](ImagePoint start) { return findColour(image, colour, tolerance, start); });
}

int findBytesCommand(std::span<char*> args) {
  const Arguments arguments(args, {"--start", "--tolerance"}, {"--raw"});
  arguments.expectPositional(2, 2, "find-bytes HAYSTACK NEEDLE [--start N] [--tolerance T] [--raw]");
  const cli::FileBytes haystack = load(arguments, 0);
  const cli::FileBytes needle = load(arguments, 1);
  // Here --start is a single byte position rather than X,Y. A position of -1 means no match, and
  // the found flag is derived from it.
  const std::int32_t position =
      findBytesTolerant(haystack, needle, arguments.number("--start", 0), arguments.number("--tolerance", 0));
  return cli::printNumber(position, position != -1);
}

// Shown both when there are too few arguments and when the operation is unknown.
constexpr std::string_view kColourUsage =
    "colour grey|quantise565|brightness|spread C | colour component C CHANNEL | colour difference C1 C2 [MODE]";

int colourCommand(std::span<char*> args) {
  // No options are accepted, so any "--name" fails as unknown, while negative colours such as "-1"
  // stay positional.
  const Arguments arguments(args, {});
  // Checked before the operation is read, so "colour" and "colour grey" both get the general
  // usage.
  if (arguments.count() < 2) cli::fail("usage: recognise " + std::string(kColourUsage));
  const std::string_view operation = arguments.at(0);
  const auto colourAt = [&](std::size_t index) {
    // The error names the argument by operation: "C" everywhere except difference, where index 1
    // is C1 and index 2 is C2.
    const char* name = operation != "difference" ? "C" : (index == 1 ? "C1" : "C2");
    return cli::parseColour(arguments.at(index), name);
  };
  if (operation == "grey" || operation == "quantise565") {
    // Each branch then demands its exact count. For example, "colour grey 1 2" fails with "usage:
    // recognise colour grey C".
    arguments.expectPositional(2, 2, "colour " + std::string(operation) + " C");
    return cli::printColour(operation == "grey" ? toGrey(colourAt(1)) : quantise565(colourAt(1)));
  }
  if (operation == "brightness" || operation == "spread") {
    arguments.expectPositional(2, 2, "colour " + std::string(operation) + " C");
    const Colour colour = colourAt(1);
    return cli::printNumber(operation == "brightness" ? colourBrightness(colour) : colourSpread(colour), true);
  }
  if (operation == "component") {
    arguments.expectPositional(3, 3, "colour component C CHANNEL");
    return cli::printNumber(colourComponent(colourAt(1), cli::parseNumber(arguments.at(2), "CHANNEL")), true);
  }
  if (operation == "difference") {
    arguments.expectPositional(3, 4, "colour difference C1 C2 [MODE]");
    // MODE defaults to 0 when omitted. For example, "colour difference 0xFF 0 4" passes mode 4.
    const std::int32_t mode = arguments.count() == 4 ? cli::parseNumber(arguments.at(3), "MODE") : 0;
    return cli::printNumber(colourDifference(colourAt(1), colourAt(2), mode), true);
  }
  // Reached only for an operation that no branch above claims.
  cli::fail("unknown colour operation '" + std::string(operation) + "'; usage: recognise " + std::string(kColourUsage));
}

}  // namespace

// Each name maps to one handler; the handler's own status is passed through unchanged.
std::optional<int> runCoreCommand(std::string_view command, std::span<char*> args) {
  if (command == "info") return info(args);
  if (command == "pixel") return pixel(args);
  if (command == "find-image") return findImageCommand(args);
  if (command == "find-colour") return findColourCommand(args);
  if (command == "find-bytes") return findBytesCommand(args);
  if (command == "colour") return colourCommand(args);
  return std::nullopt;
}

// Columns are aligned by hand: the command on the left, and its printed answer or option notes on
// the right.
std::string_view coreCommandUsage() {
  return "  info IMAGE                          W H BITS SIZE BYTES\n"
         "  pixel IMAGE X Y                     0x00BBGGRR, or -1\n"
         "  find-image BIG SMALL [--tolerance T] [--start X,Y] [--all]     X Y per line\n"
         "             [--whole [--transparent COLOUR] [--anchor bottom-left|top-left|centre]] [--limit N]\n"
         "             [--whole [--misses M | --share S] [--count-misses]]\n"
         "                                      --whole: every pixel of SMALL compared, not only its\n"
         "                                      bottom row; --limit N: at most N answers (implies --all);\n"
         "                                      --misses M: up to M of its pixels may fail; --share S: at\n"
         "                                      least S (0 < S <= 1) of them must pass; --count-misses:\n"
         "                                      each answer's failing pixels as a third column\n"
         "  find-colour IMAGE COLOUR [--tolerance T] [--start X,Y] [--all] X Y per line\n"
         "  find-bytes HAYSTACK NEEDLE [--start N] [--tolerance T]         position from 1, or -1\n"
         "  colour grey|quantise565 C           0x00BBGGRR\n"
         "  colour brightness|spread C          number\n"
         "  colour component C CHANNEL          number (channel 1 red, 2 green, 3 blue)\n"
         "  colour difference C1 C2 [MODE]      number (mode 1-3 one channel, 4 the sum)\n";
}

}  // namespace tamblin::tool
