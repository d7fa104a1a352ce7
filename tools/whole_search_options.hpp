#pragma once
// What the image-search commands share beyond the class's own search: --whole (the whole-image
// search), --misses M or --share S (near matches), --count-misses, --transparent COLOUR, --anchor,
// --all and --limit N, and needles prepared for them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "recognition/core/types.hpp"
#include "recognition/core/image_file/alpha_needle.hpp"
#include "recognition/core/whole_image_search.hpp"
#include "tools/arguments.hpp"
#include "tools/image_files.hpp"

namespace tamblin::tool {

struct SearchStyle {
  bool whole = false;
  std::optional<Colour> transparent;
  Anchor anchor = Anchor::BottomLeft;
  std::int32_t tolerance = 0;
  ImagePoint start;
  bool all = false;
  std::size_t limit = 0;  // with all: at most this many answers (0: no limit)
  // Near matches: misses given, or a share turned into misses for each needle.
  std::int64_t misses = 0;
  std::optional<double> share;
  bool countMisses = false;  // each answer's failing pixels as a third column
};

// Reads them from the arguments (which must have been given the options and flags below); a
// combination that makes no sense is a usage error.
// Options: --tolerance, --start, --transparent, --anchor, --misses, --share (and --limit with
// allowAll); flags: --whole, --count-misses (and --all).
SearchStyle searchStyle(const cli::Arguments& arguments, bool allowAll);

// A small image ready for the chosen search: with --whole, the pixels of a PNG's alpha 0 become
// the transparent colour (the given one, else one the picture does not use), and a share becomes
// misses of its compared pixels.
struct Needle {
  ByteArray image;
  std::optional<Colour> transparent;
  std::int32_t width = 0, height = 0;
  std::int64_t misses = 0;
};
Needle prepareNeedle(ImageFile file, const SearchStyle& style);

// The first answer after start: the whole-image search or the class's findImage.
ImagePoint searchNeedle(ByteView big, const Needle& needle, const SearchStyle& style, ImagePoint start);

// One answer (anchored) per line; with all every answer in turn, each the start of the next search.
// The exit status: found or not.
int printNeedleAnswers(ByteView big, const Needle& needle, const SearchStyle& style);

// "X Y" of an answer at the chosen anchor, or "-1 -1".
std::string answerText(ImagePoint answer, const Needle& needle, const SearchStyle& style);
// The answer's line: answerText, with --count-misses then the answer's failing pixels in the big
// image (-1 for no answer).
std::string answerLine(ByteView big, ImagePoint answer, const Needle& needle, const SearchStyle& style);

}  // namespace tamblin::tool
