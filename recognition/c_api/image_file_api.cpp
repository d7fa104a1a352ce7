// Image files read into the class's layout, and needles from their alpha channel: the core's one
// reader, for callers in every language.
#include <tamblin/recognition.h>

#include <string>

#include "recognition/c_api/boundary.hpp"
#include "recognition/core/image_file/alpha_needle.hpp"
#include "recognition/core/image_file/image_file.hpp"

using namespace tamblin::c_api;

namespace {

// Only these two statuses get codes of their own; any other status that is not ok is reported as
// TAMBLIN_ERROR_IMAGE_FILE.
std::int32_t errorCodeOf(tamblin::ImageFileStatus status) {
  switch (status) {
    case tamblin::ImageFileStatus::TooManyPixels: return TAMBLIN_ERROR_TOO_LARGE;
    case tamblin::ImageFileStatus::OutOfMemory: return TAMBLIN_ERROR_MEMORY;
    default: return TAMBLIN_ERROR_IMAGE_FILE;
  }
}

// The buffer handed out, or a Failure when it cannot be made.
uint8_t* handOverOrFail(const tamblin::ByteArray& bytes, size_t* size) {
  // handOver gives NULL both for an empty array and when malloc fails, so an empty image is also
  // reported as out of memory.
  uint8_t* copy = handOver(bytes, size);
  if (copy == nullptr) throw Failure{TAMBLIN_ERROR_MEMORY, "out of memory"};
  return copy;
}

}  // namespace

extern "C" {

uint8_t* TAMBLIN_API tamblin_load_image(const uint8_t* file, size_t file_size, uint64_t max_pixels, int32_t* alpha,
                                        size_t* size) {
  // Zeroed before reporting runs, so a failure, including a NULL size that required rejects
  // inside, leaves 0 in whichever outputs were given.
  if (size != nullptr) *size = 0;
  if (alpha != nullptr) *alpha = 0;
  return reporting<uint8_t*>(nullptr, [&] {
    required(size, "size");
    const tamblin::ByteView bytes = viewOrFail(file, file_size, "file");
    // A max_pixels of 0 means kDefaultMaxPixels, not a limit of no pixels.
    tamblin::ImageFileResult read = tamblin::readImageFile(bytes, max_pixels == 0 ? tamblin::kDefaultMaxPixels : max_pixels);
    if (!read.ok()) throw Failure{errorCodeOf(read.status), read.error};
    // KeptAsItIs counts as ok: the file's own bytes replace read.image, so the caller gets the
    // input back unchanged.
    if (read.status == tamblin::ImageFileStatus::KeptAsItIs) read.image.assign(bytes.begin(), bytes.end());
    uint8_t* out = handOverOrFail(read.image, size);
    // alpha is optional and is set only after the copy succeeded, so on any failure it stays 0.
    if (alpha != nullptr) *alpha = read.alpha ? 1 : 0;
    return out;
  });
}

uint8_t* TAMBLIN_API tamblin_alpha_needle(const uint8_t* image, size_t image_size, int32_t transparent,
                                          int32_t has_transparent, int32_t* chosen, int32_t* has_chosen,
                                          size_t* size) {
  // Unlike size, chosen and has_chosen are not reset up front, so after a failure they keep
  // whatever the caller had in them.
  if (size != nullptr) *size = 0;
  return reporting<uint8_t*>(nullptr, [&] {
    required(size, "size");
    required(chosen, "chosen");
    required(has_chosen, "has_chosen");
    const tamblin::ByteView bytes = viewOrFail(image, image_size, "image");
    // viewOrFail accepts (NULL, 0) as an empty array, so emptiness is refused separately here.
    if (bytes.empty()) throw Failure{TAMBLIN_ERROR_ARGUMENT, "image is empty"};
    // A non-zero has_transparent passes transparent as the colour; zero passes none to applyAlpha.
    const tamblin::AlphaNeedle needle =
        tamblin::applyAlpha(bytes, has_transparent != 0 ? std::optional<tamblin::Colour>(transparent) : std::nullopt);
    uint8_t* out = handOverOrFail(needle.image, size);
    *chosen = needle.transparentColour.value_or(0);
    *has_chosen = needle.transparentColour ? 1 : 0;
    // The buffer is returned only after every check and write above has passed; tamblin_free
    // releases it.
    return out;
  });
}

}  // extern "C"
