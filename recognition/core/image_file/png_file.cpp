#include "recognition/core/image_file/png_file.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "recognition/core/bitmap_layout.hpp"
#include "recognition/core/image_file/png_decoder.h"

namespace tamblin::image_file {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Deflate's best case: 258 bytes of output from about a quarter of a byte.
constexpr std::int64_t kDeflateRatio = 1032;

std::uint32_t bigEndian32(ByteView bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
}

PngImage failure(std::string error) {
  PngImage image;
  image.error = std::move(error);
  return image;
}

// Samples per pixel of a colour type, or 0 for an unknown one; and whether the depth fits it.
int channelsOf(int colourType) {
  switch (colourType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
  }
}
bool depthAllowed(int colourType, int depth) {
  switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    default: return depth == 8 || depth == 16;
  }
}

// Bytes of filtered scanlines the image data must inflate to, with their filter bytes.
std::int64_t rawBytes(std::int64_t width, std::int64_t height, std::int64_t bitsPerPixel, bool interlaced) {
  const auto lines = [&](std::int64_t w, std::int64_t h) {
    return w == 0 || h == 0 ? 0 : h * ((w * bitsPerPixel + 7) / 8 + 1);
  };
  if (!interlaced) return lines(width, height);
  // Adam7: each pass's first column and row, and its steps.
  static constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::int64_t total = 0;
  for (const auto& pass : kPass) {
    const std::int64_t w = (width - pass[0] + pass[2] - 1) / pass[2];
    const std::int64_t h = (height - pass[1] + pass[3] - 1) / pass[3];
    total += lines(std::max<std::int64_t>(w, 0), std::max<std::int64_t>(h, 0));
  }
  return total;
}

// Owns what stb_image hands back.
struct DecodedFree {
  void operator()(unsigned char* pixels) const { image_file_png_free(pixels); }
};
using Decoded = std::unique_ptr<unsigned char, DecodedFree>;

std::uint32_t crc32(const std::uint8_t* data, std::size_t length) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void putBigEndian32(std::uint8_t* to, std::uint32_t value) {
  to[0] = static_cast<std::uint8_t>(value >> 24);
  to[1] = static_cast<std::uint8_t>(value >> 16);
  to[2] = static_cast<std::uint8_t>(value >> 8);
  to[3] = static_cast<std::uint8_t>(value);
}

// The file with its palette (the PLTE chunk at `at`) grown to 256 entries of black: the decoder
// expands an index past the palette from whatever its own palette array held before.
ByteArray withFullPalette(ByteView file, std::size_t at) {
  const std::size_t length = bigEndian32(file, at);
  ByteArray out;
  out.reserve(file.size() + 768);
  out.insert(out.end(), file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at));
  const std::size_t chunk = out.size();
  out.resize(chunk + 8 + 768 + 4, 0);
  putBigEndian32(out.data() + chunk, 768);
  std::memcpy(out.data() + chunk + 4, "PLTE", 4);
  std::memcpy(out.data() + chunk + 8, file.data() + at + 8, length);
  putBigEndian32(out.data() + chunk + 8 + 768, crc32(out.data() + chunk + 4, 4 + 768));
  out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 12 + length), file.end());
  return out;
}

// The file without its empty IDAT chunks, which carry nothing: the decoder hands a null buffer to
// a copy of no bytes when one comes before any image data (undefined behaviour).
ByteArray withoutEmptyImageData(ByteView file) {
  ByteArray out(file.begin(), file.begin() + 8);
  out.reserve(file.size());
  std::size_t at = 8;
  // Up to IEND, whose chunks were all seen to fit; from there on the rest as it stands.
  while (at + 12 <= file.size() && std::memcmp(file.data() + at + 4, "IEND", 4) != 0) {
    const std::size_t length = bigEndian32(file, at);
    if (at + 12 + length > file.size()) break;
    const auto from = file.begin() + static_cast<std::ptrdiff_t>(at);
    if (length != 0 || std::memcmp(file.data() + at + 4, "IDAT", 4) != 0) {
      out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(12 + length));
    }
    at += 12 + length;
  }
  out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
  return out;
}

}  // namespace

bool isPng(ByteView file) { return file.size() >= 8 && std::memcmp(file.data(), kSignature, 8) == 0; }

PngImage pngToSystemLayout(ByteView file, std::uint64_t maxPixels) {
  if (!isPng(file)) return failure("not a PNG file");
  if (file.size() < 33 || bigEndian32(file, 8) != 13 || std::memcmp(file.data() + 12, "IHDR", 4) != 0) {
    return failure("PNG header is cut short or missing");
  }
  const std::int64_t width = bigEndian32(file, 16), height = bigEndian32(file, 20);
  const int depth = file[24], colourType = file[25], interlace = file[28];
  const int channels = channelsOf(colourType);
  if (channels == 0 || !depthAllowed(colourType, depth) || file[26] != 0 || file[27] != 0 || interlace > 1) {
    return failure("PNG of colour type " + std::to_string(colourType) + " at " + std::to_string(depth) +
                   " bits (or with unknown compression, filter or interlace) is not a valid PNG");
  }
  if (width < 1 || width > kLargestSide || height < 1 || height > kLargestSide) {
    return failure("PNG of " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels: each side must be 1 to 65535");
  }
  if (static_cast<std::uint64_t>(width * height) > maxPixels) {
    PngImage refused = failure("PNG of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is above the limit of " +
                               std::to_string(maxPixels) + " pixels");
    refused.tooManyPixels = true;
    return refused;
  }
  // The image data's length, chunk by chunk; a chunk that claims more than the file holds ends it.
  std::int64_t imageData = 0;
  std::optional<std::size_t> shortPalette;
  bool emptyImageData = false;
  bool ended = false;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = bigEndian32(file, at);
    if (length > 0x7FFFFFFFu || at + 12 + length > file.size()) {
      return failure("PNG chunk at byte " + std::to_string(at) + " claims " + std::to_string(length) +
                     " bytes, more than the file holds");
    }
    if (std::memcmp(file.data() + at + 4, "IDAT", 4) == 0) {
      imageData += length;
      emptyImageData = emptyImageData || length == 0;
    }
    if (colourType == 3 && std::memcmp(file.data() + at + 4, "PLTE", 4) == 0 && length < 768 && length % 3 == 0 &&
        !shortPalette) {
      shortPalette = at;
    }
    if (std::memcmp(file.data() + at + 4, "IEND", 4) == 0) {
      ended = true;
      break;
    }
    at += 12 + length;
  }
  if (imageData == 0) return failure("PNG holds no image data");
  if (!ended) return failure("PNG is cut short (no IEND chunk)");
  const std::int64_t raw = rawBytes(width, height, std::int64_t{depth} * channels, interlace == 1);
  if (raw > imageData * kDeflateRatio + 64) {
    return failure("PNG claims " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than its " +
                   std::to_string(imageData) + " bytes of image data could hold");
  }
  const std::int64_t layoutBytes = static_cast<std::int64_t>(kPrefixSize) + rowStride(width, 4) * height;
  if (layoutBytes > std::numeric_limits<std::int32_t>::max()) {
    return failure("PNG of " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels is larger than a bitmap image can be (2 GiB)");
  }

  // What stb_image holds at once at most: the image data, the inflated scanlines, its pixels at
  // the file's depth and converted to 8-bit RGBA.
  const std::int64_t pixels = width * height;
  const auto budget = static_cast<std::size_t>(imageData + raw + pixels * 4 * (depth == 16 ? 2 : 1) * 2 + pixels * 4 + (1 << 20));
  ByteArray padded, compacted;
  if (shortPalette) {
    padded = withFullPalette(file, *shortPalette);
    file = padded;
  }
  if (emptyImageData) {
    compacted = withoutEmptyImageData(file);
    file = compacted;
  }
  int decodedWidth = 0, decodedHeight = 0;
  const char* reason = nullptr;
  const Decoded decoded(image_file_png_decode_rgba(file.data(), file.size(), budget, &decodedWidth, &decodedHeight, &reason));
  const unsigned char* rgba = decoded.get();
  if (rgba == nullptr) {
    // stb_image names an unknown chunk by its four bytes, which may be anything, line breaks too.
    std::string why = reason ? reason : "out of memory";
    for (char& c : why) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    }
    return failure("PNG cannot be decoded: " + why);
  }
  if (decodedWidth != width || decodedHeight != height) {
    return failure("PNG decoded to another size than its header claims");
  }

  PngImage out;
  bool opaque = true;
  for (std::int64_t i = 0; i < pixels && opaque; ++i) opaque = rgba[4 * i + 3] == 255;
  const int bytesPerPixel = opaque ? 3 : 4;
  const std::int64_t stride = rowStride(width, bytesPerPixel);
  ByteArray block(static_cast<std::size_t>(stride * height), 0);
  for (std::int64_t y = 0; y < height; ++y) {
    // Stored rows go bottom-up.
    const unsigned char* from = rgba + 4 * width * y;
    std::uint8_t* to = block.data() + stride * (height - 1 - y);
    for (std::int64_t x = 0; x < width; ++x, from += 4, to += bytesPerPixel) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      if (bytesPerPixel == 4) to[3] = from[3];
    }
  }
  out.image = makeBitmapImage(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                              static_cast<std::uint16_t>(8 * bytesPerPixel), block);
  out.alpha = !opaque;
  out.ok = true;
  return out;
}

}  // namespace tamblin::image_file
