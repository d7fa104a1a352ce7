// The class's own answers, through an object of the class linked statically into the client.
#include "reference.h"

#include <cstdlib>
#include <cstring>

#include "recognition/core/whole_image_search.hpp"
#include "recognition/win32/recognition_object.hpp"

namespace {
// One object answers every call below, so each result is the statically linked class's own answer
// and not the DLL's.
tamblin::识图1类 recognition;

// Stores the length first and allocates one byte more than the data, so an empty array still asks
// malloc for one byte. It copies only when there are bytes, because data() of an empty array need
// not point anywhere. The caller releases the block with free().
uint8_t* copyOf(const tamblin::ByteArray& bytes, size_t* size) {
  *size = bytes.size();
  auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  return copy;
}
}  // namespace

extern "C" {

// which picks the operation: 0 grey, 1 the 565 quantising, 2 the difference of c1 and c2 under
// mode, 3 the component of c1 named by mode, 4 the spread. Any other value, negatives included,
// falls to brightness, and the arguments an operation does not take are ignored.
int32_t ref_colour(int32_t which, int32_t c1, int32_t c2, int32_t mode) {
  switch (which) {
    case 0: return recognition.toGrey(c1);
    case 1: return recognition.quantise565(c1);
    case 2: return recognition.colourDifference(c1, c2, mode);
    case 3: return recognition.colourComponent(c1, mode);
    case 4: return recognition.colourSpread(c1);
    default: return recognition.colourBrightness(c1);
  }
}

int32_t ref_find_bytes(const uint8_t* h, size_t hn, const uint8_t* n, size_t nn, int32_t start, int32_t tolerance) {
  // Each pointer and length pair is braced into the class's byte view, and the index it finds is
  // handed back unchanged.
  return recognition.findBytesTolerant({h, hn}, {n, nn}, start, tolerance);
}

// info needs room for five values: width, height, bits per pixel, size, bytes per pixel, in that
// order. The memcpy moves all five, 20 bytes.
void ref_image_info(const uint8_t* image, size_t size, int32_t info[5]) {
  const tamblin::ImageInfo answer = recognition.getImageInfo({image, size});
  const int32_t values[5] = {answer.width, answer.height, answer.bitsPerPixel, answer.size, answer.bytesPerPixel};
  std::memcpy(info, values, sizeof values);
}

int32_t ref_image_pixel(const uint8_t* image, size_t size, int32_t x, int32_t y) {
  return recognition.getImagePixel({image, size}, x, y);
}

void ref_find_image(const uint8_t* big, size_t bn, const uint8_t* small, size_t sn, int32_t tolerance, int32_t sx,
                    int32_t sy, int32_t* x, int32_t* y) {
  // The search begins at {sx, sy}, and the point found goes out through x and y whatever it is,
  // including a not-found answer.
  const tamblin::ImagePoint point = recognition.findImage({big, bn}, {small, sn}, tolerance, {sx, sy});
  *x = point.x;
  *y = point.y;
}

// This calls the free reference function, not the object. A zero has_transparent passes no
// transparent colour, and the value of transparent is then ignored.
void ref_find_image_whole(const uint8_t* big, size_t bn, const uint8_t* small, size_t sn, int32_t tolerance,
                          int32_t transparent, int32_t has_transparent, int32_t sx, int32_t sy, int32_t* x, int32_t* y) {
  // The plain reference of the whole-image search.
  const tamblin::ImagePoint point = tamblin::findImageWholeReference(
      {big, bn}, {small, sn}, tolerance, has_transparent ? std::optional<int32_t>(transparent) : std::nullopt, {sx, sy});
  *x = point.x;
  *y = point.y;
}

void ref_find_image_near(const uint8_t* big, size_t bn, const uint8_t* small, size_t sn, int32_t tolerance,
                         int32_t transparent, int32_t has_transparent, int32_t misses, int32_t sx, int32_t sy,
                         int32_t* x, int32_t* y) {
  // misses goes before tolerance in this call, while the C signature lists tolerance first.
  const tamblin::ImagePoint point = tamblin::findImageNearReference(
      {big, bn}, {small, sn}, misses, tolerance, has_transparent ? std::optional<int32_t>(transparent) : std::nullopt,
      {sx, sy});
  *x = point.x;
  *y = point.y;
}

int32_t ref_count_misses(const uint8_t* big, size_t bn, const uint8_t* small, size_t sn, int32_t x, int32_t y,
                         int32_t tolerance, int32_t transparent, int32_t has_transparent) {
  const std::optional<std::int64_t> count = tamblin::countMisses(
      {big, bn}, {small, sn}, {x, y}, tolerance, has_transparent ? std::optional<int32_t>(transparent) : std::nullopt);
  // An empty count, meaning there was no candidate, becomes -1. Any count is narrowed to 32 bits.
  return count ? static_cast<int32_t>(*count) : -1;
}

int32_t ref_misses_for_share(const uint8_t* small, size_t sn, int32_t transparent, int32_t has_transparent,
                             double share) {
  const std::optional<std::int64_t> misses = tamblin::missesForShare(
      {small, sn}, has_transparent ? std::optional<int32_t>(transparent) : std::nullopt, share);
  // An empty answer becomes -1; otherwise the number of misses that share allows.
  return misses ? static_cast<int32_t>(*misses) : -1;
}

void ref_find_colour(const uint8_t* image, size_t size, int32_t colour, int32_t tolerance, int32_t sx, int32_t sy,
                     int32_t* x, int32_t* y) {
  const tamblin::ImagePoint point = recognition.findColour({image, size}, colour, tolerance, {sx, sy});
  *x = point.x;
  *y = point.y;
}

int32_t ref_colour_depth(void) { return recognition.getColourDepth(); }

uint8_t* ref_capture_region(int32_t x, int32_t y, int32_t w, int32_t h, HWND window, int32_t has_window, size_t* size) {
  // A zero has_window captures with no window, ignoring window. The bytes come back as a malloc
  // copy and their count goes to *size.
  return copyOf(recognition.captureRegion(x, y, w, h, has_window ? std::optional<HWND>(window) : std::nullopt), size);
}

uint8_t* ref_capture_window(HWND window, int32_t x, int32_t y, int32_t w, int32_t h, int32_t window_coordinates,
                            size_t* size) {
  // window_coordinates is passed to the class as a flag, unchanged.
  return copyOf(recognition.captureWindow(window, x, y, w, h, window_coordinates), size);
}

}  // extern "C"
