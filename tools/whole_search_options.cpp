#include "tools/whole_search_options.hpp"

#include <cinttypes>
#include <cstdio>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/image_search.hpp"
#include "tools/status.hpp"

namespace tamblin::tool {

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
  return needle;
}

ImagePoint searchNeedle(ByteView big, const Needle& needle, const SearchStyle& style, ImagePoint start) {
  if (style.whole) return findImageWhole(big, needle.image, style.tolerance, needle.transparent, start);
  return findImage(big, needle.image, style.tolerance, start);
}

std::string answerText(ImagePoint answer, const Needle& needle, const SearchStyle& style) {
  const ImagePoint point = anchorPoint(answer, needle.width, needle.height, style.anchor);
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId32 " %" PRId32, point.x, point.y);
  return text;
}

int printNeedleAnswers(ByteView big, const Needle& needle, const SearchStyle& style) {
  ImagePoint answer = searchNeedle(big, needle, style, style.start);
  if (!style.all || answer == kNotFound) {
    std::printf("%s\n", answerText(answer, needle, style).c_str());
    return answer == kNotFound ? cli::kExitNotFound : cli::kExitFound;
  }
  if (style.whole) {
    // One prepared search walks every answer.
    WholeImageSearch search(big, needle.image, style.tolerance, needle.transparent);
    std::size_t printed = 0;
    for (ImagePoint at = answer; at != kNotFound && (style.limit == 0 || printed < style.limit); at = search.find(at)) {
      std::printf("%s\n", answerText(at, needle, style).c_str());
      ++printed;
    }
    return cli::kExitFound;
  }
  // The class's search: each answer's start offset lies beyond its hit, so the walk ends; the
  // check is a backstop.
  ImagePoint start = style.start;
  std::size_t printed = 0;
  while (answer != kNotFound && answer != start && (style.limit == 0 || printed < style.limit)) {
    std::printf("%s\n", answerText(answer, needle, style).c_str());
    ++printed;
    start = answer;
    answer = findImage(big, needle.image, style.tolerance, start);
  }
  return cli::kExitFound;
}

}  // namespace tamblin::tool
