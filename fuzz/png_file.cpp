// The PNG reader over arbitrary files: whatever it reads is a well-formed image of this system's
// layout of the size the file's header claims; whatever it refuses comes with one line of reason.
#include <cstring>

#include "fuzz/fuzz_input.hpp"
#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/image_file/image_file.hpp"
#include "recognition/core/image_file/png_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamblin;
  const image_file::PngImage png = image_file::pngToSystemLayout(ByteView(data, size), kDefaultMaxPixels);
  if (!png.ok) {
    FUZZ_CHECK(png.image.empty() && !png.error.empty() && png.error.find('\n') == std::string::npos);
    return 0;
  }
  FUZZ_CHECK(size >= 33 && png.error.empty());
  const auto be32 = [&](std::size_t at) {
    return static_cast<std::int32_t>(data[at] << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3]);
  };
  const std::int32_t width = be32(16), height = be32(20);
  const ImageInfo info = getImageInfo(png.image);
  FUZZ_CHECK(info.width == width && info.height == height);
  FUZZ_CHECK(info.bytesPerPixel == (png.alpha ? 4 : 3));
  FUZZ_CHECK(png.image.size() == kPrefixSize + static_cast<std::size_t>(rowStride(width, info.bytesPerPixel) * height));
  FUZZ_CHECK(getImagePixel(png.image, width, 1) != -1 && getImagePixel(png.image, 1, height) != -1);
  return 0;
}
