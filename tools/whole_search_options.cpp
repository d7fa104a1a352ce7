/*
 * Turns the image-search options into a SearchStyle, readies each small image as a Needle under
 * that style, then runs the search and prints its answers. A command calls searchStyle once,
 * prepareNeedle for each image, and then printNeedleAnswers, or searchNeedle with answerLine or
 * answerText. The style's whole flag decides throughout between the whole-image search and
 * findImage, and so whether the needle's transparent colour and misses are used at all. Each usage
 * error ends in cli::fail where it is found, so later checks can assume the earlier ones held.
 */
#include "tools/whole_search_options.hpp"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/image_search.hpp"
#include "tools/status.hpp"

namespace tamblin::tool {

namespace {

// A share of pixels: a decimal number above 0 and at most 1.
double parseShare(std::string_view text) {
  const std::string copy(text);
  char* end = nullptr;
  // Unlike the wait's share, exponents and signs pass the character check; any other character, or
  // an empty text, skips strtod and leaves end null, which fails below. "1e-1" gives 0.1, while
  // "0" and "1.5" are out of range.
  const double share = copy.empty() || copy.find_first_not_of("0123456789.eE+-") != std::string::npos
                           ? std::nan("")
                           : std::strtod(copy.c_str(), &end);
  if (end == nullptr || *end != '\0' || !(share > 0.0 && share <= 1.0)) {
    cli::fail("--share must be a number above 0 and at most 1, not '" + copy + "'");
  }
  return share;
}

}  // namespace

SearchStyle searchStyle(const cli::Arguments& arguments, bool allowAll) {
  SearchStyle style;
  style.whole = arguments.flag("--whole");
  style.tolerance = arguments.number("--tolerance", 0);
  style.start = arguments.point("--start", {});
  if (const std::optional<std::string_view> colour = arguments.value("--transparent")) {
    if (!style.whole) cli::fail("--transparent needs --whole");
    style.transparent = cli::parseColour(*colour, "--transparent");
  }
  if (const std::optional<std::string_view> anchor = arguments.value("--anchor")) {
    // The class's own search matches the needle's bottom row only: any other anchor of its answer
    // would name pixels that were never compared, or lie off the picture.
    if (!style.whole) cli::fail("--anchor needs --whole");
    if (*anchor == "bottom-left") {
      style.anchor = Anchor::BottomLeft;
    } else if (*anchor == "top-left") {
      style.anchor = Anchor::TopLeft;
    } else if (*anchor == "centre" || *anchor == "center") {
      style.anchor = Anchor::Centre;
    } else {
      cli::fail("--anchor must be bottom-left, top-left or centre, not '" + std::string(*anchor) + "'");
    }
  }
  const std::optional<std::string_view> misses = arguments.value("--misses");
  const std::optional<std::string_view> share = arguments.value("--share");
  style.countMisses = arguments.flag("--count-misses");
  // The message names the first given of --misses, --share and --count-misses, in that order, when
  // --whole is missing.
  if ((misses || share || style.countMisses) && !style.whole) {
    cli::fail(std::string(misses ? "--misses" : share ? "--share" : "--count-misses") + " needs --whole");
  }
  if (misses && share) cli::fail("--misses and --share exclude each other: give one");
  if (misses) {
    const std::int32_t m = cli::parseNumber(*misses, "--misses");
    if (m < 0) cli::fail("--misses must be 0 or more, not '" + std::string(*misses) + "'");
    style.misses = m;
  }
  if (share) style.share = parseShare(*share);
  // Only commands that print many answers read --all and --limit; --limit 3 on its own also turns
  // all on and prints up to 3 answers.
  if (allowAll) {
    style.all = arguments.flag("--all");
    if (arguments.value("--limit")) {
      const std::int32_t limit = arguments.number("--limit", 0);
      if (limit < 1) cli::fail("--limit must be at least 1");
      style.all = true;
      style.limit = static_cast<std::size_t>(limit);
    }
  }
  return style;
}

Needle prepareNeedle(ImageFile file, const SearchStyle& style) {
  Needle needle;
  needle.transparent = style.transparent;
  // Alpha is applied only for the whole-image search and only to files that have it; the colour
  // applyAlpha settles on then replaces the style's, which may have been empty.
  if (style.whole && file.alpha) {
    AlphaNeedle alpha = applyAlpha(file.bytes, style.transparent);
    needle.image = std::move(alpha.image);
    needle.transparent = alpha.transparentColour;
  } else {
    needle.image = std::move(file.bytes);
  }
  const ImageInfo info = getImageInfo(needle.image);
  needle.width = info.width;
  needle.height = info.height;
  needle.misses = style.misses;
  // A share replaces the misses copied from --misses; searchStyle never lets both be given.
  if (style.share) {
    // A needle that holds no image is found nowhere, whatever the misses.
    needle.misses = missesForShare(needle.image, needle.transparent, *style.share).value_or(0);
  }
  return needle;
}

ImagePoint searchNeedle(ByteView big, const Needle& needle, const SearchStyle& style, ImagePoint start) {
  // The plain findImage takes neither misses nor a transparent colour, so near matches and
  // transparency affect whole searches only.
  if (style.whole) return findImageNear(big, needle.image, needle.misses, style.tolerance, needle.transparent, start);
  return findImage(big, needle.image, style.tolerance, start);
}

std::string answerText(ImagePoint answer, const Needle& needle, const SearchStyle& style) {
  const ImagePoint point = anchorPoint(answer, needle.width, needle.height, style.anchor);
  // 32 characters hold two signed 32-bit numbers, a space and the terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId32 " %" PRId32, point.x, point.y);
  return text;
}

std::string answerLine(ByteView big, ImagePoint answer, const Needle& needle, const SearchStyle& style) {
  std::string line = answerText(answer, needle, style);
  if (style.countMisses) {
    // Counted at the answer itself, the small image's bottom-left pixel, whatever the anchor.
    const std::int64_t count =
        answer == kNotFound ? -1 : countMisses(big, needle.image, answer, style.tolerance, needle.transparent).value_or(-1);
    char text[32];
    std::snprintf(text, sizeof text, " %" PRId64, count);
    line += text;
  }
  return line;
}

int printNeedleAnswers(ByteView big, const Needle& needle, const SearchStyle& style) {
  ImagePoint answer = searchNeedle(big, needle, style, style.start);
  // Without all, or when the first search finds nothing, exactly one line is printed and the
  // status follows from that answer.
  if (!style.all || answer == kNotFound) {
    std::printf("%s\n", answerLine(big, answer, needle, style).c_str());
    return answer == kNotFound ? cli::kExitNotFound : cli::kExitFound;
  }
  if (style.whole) {
    // One prepared search walks every answer.
    WholeImageSearch search(big, needle.image, style.tolerance, needle.transparent, needle.misses);
    std::size_t printed = 0;
    // Each found point seeds the next find, and a limit of 0 means no cap: with --limit 2 the loop
    // prints the first two answers and stops, still with status found.
    for (ImagePoint at = answer; at != kNotFound && (style.limit == 0 || printed < style.limit); at = search.find(at)) {
      std::printf("%s\n", answerLine(big, at, needle, style).c_str());
      ++printed;
    }
    return cli::kExitFound;
  }
  // The class's search: each answer's start offset lies beyond its hit, so the walk ends; the
  // check is a backstop.
  ImagePoint start = style.start;
  std::size_t printed = 0;
  // Stopping when an answer equals its own start keeps the loop from printing one point forever.
  while (answer != kNotFound && answer != start && (style.limit == 0 || printed < style.limit)) {
    std::printf("%s\n", answerLine(big, answer, needle, style).c_str());
    ++printed;
    start = answer;
    answer = findImage(big, needle.image, style.tolerance, start);
  }
  return cli::kExitFound;
}

}  // namespace tamblin::tool
