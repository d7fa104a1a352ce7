/*
 * Reads an image file into the bitmap layout and reports the outcome as a status. read checks for
 * the PNG signature first, then asks keptAsItIs whether the bytes stay as they are, and only then
 * converts a BMP. readImageFile wraps read so that a failed allocation becomes an OutOfMemory
 * status instead of an exception.
 */
#include "recognition/core/image_file/image_file.hpp"

#include <new>
#include <utility>

#include "recognition/core/image_file/bmp_file.hpp"
#include "recognition/core/image_file/png_file.hpp"

namespace tamblin {

namespace {

ImageFileResult refused(ImageFileStatus status, std::string error) {
  ImageFileResult result;
  result.status = status;
  result.error = std::move(error);
  return result;
}

ImageFileResult read(ByteView file, std::uint64_t maxPixels) {
  using namespace image_file;
  ImageFileResult result;
  if (isPng(file)) {
    PngImage png = pngToSystemLayout(file, maxPixels);
    if (!png.ok) {
      // The PNG reader marks oversized images, so they get TooManyPixels and not Unsupported.
      return refused(png.tooManyPixels ? ImageFileStatus::TooManyPixels : ImageFileStatus::Unsupported,
                     std::move(png.error));
    }
    result.status = ImageFileStatus::Read;
    result.image = std::move(png.image);
    result.alpha = png.alpha;
    return result;
  }
  if (const std::optional<FileKind> kept = keptAsItIs(file)) {
    // For KeptAsItIs the image is left empty, and the caller keeps the file's bytes.
    if (*kept == FileKind::OtherBytes) return refused(ImageFileStatus::NotAnImage, "not a BMP or PNG file");
    result.status = ImageFileStatus::KeptAsItIs;
    return result;
  }
  LoadedFile bmp = toSystemLayout(file);
  if (bmp.kind == FileKind::Unsupported) return refused(ImageFileStatus::Unsupported, std::move(bmp.error));
  result.status = ImageFileStatus::Read;
  result.image = std::move(bmp.bytes);
  return result;
}

}  // namespace

ImageFileResult readImageFile(ByteView file, std::uint64_t maxPixels) {
  try {
    return read(file, maxPixels);
  } catch (const std::bad_alloc&) {
    return refused(ImageFileStatus::OutOfMemory,
                   "out of memory reading an image file of " + std::to_string(file.size()) + " bytes");
  }
}

}  // namespace tamblin
