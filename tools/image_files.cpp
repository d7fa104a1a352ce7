/*
 * Turns a file into the bytes the searches take. The file is opened through FileBytes, and unless
 * raw is set it goes through readImageFile with a pixel limit taken from TAMBLIN_MAX_PIXELS or
 * kDefaultMaxPixels. A converted image comes back as a new owned FileBytes, a file kept as it is
 * or not an image comes back as opened, and every other status becomes a UsageError naming the
 * path. loadImage then copies whichever bytes result into an ImageFile.
 */
#include "tools/image_files.hpp"

#include <cerrno>
#include <cstdlib>
#include <new>

#include "recognition/core/image_file/image_file.hpp"
#include "tools/status.hpp"

namespace tamblin::tool {

namespace {

// PNGs inflate: the environment may raise the reader's pixel limit for one run.
std::uint64_t maxPixels() {
  const char* text = std::getenv("TAMBLIN_MAX_PIXELS");
  // When the variable is unset or empty, the default limit is used and nothing is parsed.
  if (text == nullptr || *text == '\0') return kDefaultMaxPixels;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // strtoull takes a leading minus and negates the value, so "-5" would come back as a huge
  // number; the check on the first character refuses it. The check on *end refuses trailing text
  // such as "12px", and the check on errno refuses values beyond unsigned long long.
  if (errno != 0 || *end != '\0' || value == 0 || *text == '-') {
    cli::fail("TAMBLIN_MAX_PIXELS must be a whole number of pixels, at least 1, not '" + std::string(text) + "'");
  }
  return value;
}

}  // namespace

cli::FileBytes loadImageFile(const std::string& path, bool raw, bool* alpha) {
  cli::FileBytes file = cli::FileBytes::open(path);
  // With raw, nothing is parsed, the pixel limit is never read, and alpha is left as the caller
  // set it.
  if (raw) return file;
  ImageFileResult read = readImageFile(file, maxPixels());
  switch (read.status) {
    case ImageFileStatus::Read:
      // alpha is written only for a converted image; on every other path it keeps the caller's
      // value.
      if (alpha) *alpha = read.alpha;
      return cli::FileBytes(std::move(read.image));
    case ImageFileStatus::KeptAsItIs:
    case ImageFileStatus::NotAnImage:  // plain bytes, for the byte search and for readers to reject
      return file;
    case ImageFileStatus::TooManyPixels:
      cli::fail(path + ": " + read.error + " (TAMBLIN_MAX_PIXELS raises it)");
    case ImageFileStatus::Unsupported:
      cli::fail(path + ": " + read.error + " (--raw takes the bytes as they are)");
    case ImageFileStatus::OutOfMemory:
      // OutOfMemory leaves the switch and reaches the last fail, whose message gives the file's
      // size.
      break;
  }
  cli::fail(path + ": its " + std::to_string(file.size()) + " bytes are too many to convert in memory here");
}

ImageFile loadImage(const std::string& path, bool raw) {
  ImageFile image;
  const cli::FileBytes file = loadImageFile(path, raw, &image.alpha);
  try {
    // For a mapped file, this copy may be the first time the whole file is held on the heap, so
    // bad_alloc is turned into a UsageError naming the path and the size.
    image.bytes.assign(file.view().begin(), file.view().end());
  } catch (const std::bad_alloc&) {
    cli::fail(path + ": its " + std::to_string(file.size()) + " bytes are too many to hold in memory here");
  }
  return image;
}

}  // namespace tamblin::tool
