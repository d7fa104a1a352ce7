#pragma once
// The rules of the whole-image search (whole_image_search.hpp) that its reference, its planner and
// the anchors share, each written once: which small pixels are compared, where a pixel and a
// candidate lie in the pixel blocks, and the order in which candidates are visited.
#include <cstdint>
#include <optional>

#include "recognition/core/bitmap_image.hpp"
#include "recognition/core/colour.hpp"
#include "recognition/core/types.hpp"

namespace tamblin::whole_image {

// A small pixel takes no part when it is of the transparent colour, by its three colour bytes.
inline bool isTransparentPixel(const std::uint8_t* pixel, std::optional<Colour> transparent) {
  return transparent && pixel[0] == blueOf(*transparent) && pixel[1] == greenOf(*transparent) &&
         pixel[2] == redOf(*transparent);
}

// A pixel's place in 64 bits: column x and row y counted from 1 at the top-left (ImagePoint's
// fields may not hold the sums below).
struct Place {
  std::int64_t x = 0, y = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

// Where the small image's pixel (x, y) lies in the big image when its bottom-left pixel lies on the
// candidate (X, Y): (X + x - 1, Y - h + y) for a small image h pixels high.
constexpr Place placeUnder(Place candidate, std::int64_t smallHeight, Place smallPixel) {
  return {candidate.x + smallPixel.x - 1, candidate.y - smallHeight + smallPixel.y};
}

// A place as the pixel block holds it: the stored row (0 the picture's bottom row) and the column,
// both from 0. For a candidate, the stored row under the small image's bottom row and the column
// under its left one.
struct Cell {
  std::int64_t row = 0, column = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

constexpr Cell cellOf(Place place, std::int64_t height) { return {height - place.y, place.x - 1}; }
constexpr Place placeOf(Cell cell, std::int64_t height) { return {cell.column + 1, height - cell.row}; }

// The offset in the pixel block of the first byte at a cell: for a candidate, where the small
// image's first byte lies, and small pixel (stored row r, column c) then lies r x S + c x B on.
constexpr std::int64_t offsetOf(Cell cell, std::int64_t stride, std::int64_t bytesPerPixel) {
  return cell.row * stride + cell.column * bytesPerPixel;
}
// The cell whose bytes hold the one at offset (column past the last pixel in row padding).
constexpr Cell cellAt(std::int64_t offset, std::int64_t stride, std::int64_t bytesPerPixel) {
  return {offset / stride, offset % stride / bytesPerPixel};
}

// The first byte of pixel (x, y) of an image, or nullptr when its bytes are not all in the array.
inline const std::uint8_t* pixelAt(const ImageFigures& image, Place place) {
  const std::int64_t offset = offsetOf(cellOf(place, image.height), image.stride, image.bytesPerPixel);
  if (offset < 0 || offset + image.bytesPerPixel > static_cast<std::int64_t>(image.pixels.size())) return nullptr;
  return image.pixels.data() + offset;
}

// Candidates are visited bottom row first, each row left to right. A start point with both fields
// at least 1 continues with the candidates after it: rows above it, or its own row to its right.
constexpr bool startGiven(ImagePoint start) { return start.x >= 1 && start.y >= 1; }
constexpr bool comesAfter(Place candidate, ImagePoint start) {
  return !startGiven(start) || candidate.y < start.y || (candidate.y == start.y && candidate.x > start.x);
}

// The same order over cells, candidates having columns 0 to lastColumn: the cell after a cell, and
// the first cell that comesAfter a start point.
constexpr Cell nextCell(Cell cell, std::int64_t lastColumn) {
  return cell.column < lastColumn ? Cell{cell.row, cell.column + 1} : Cell{cell.row + 1, 0};
}
constexpr Cell firstCellAfter(ImagePoint start, std::int64_t height, std::int64_t lastColumn) {
  if (!startGiven(start) || start.y > height) return {0, 0};
  const Cell at = cellOf({start.x, start.y}, height);
  return nextCell(at, lastColumn);
}

}  // namespace tamblin::whole_image
